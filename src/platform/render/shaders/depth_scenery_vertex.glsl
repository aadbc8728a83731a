
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec4 a_place;
layout(location = 4) in vec4 a_tint;
uniform mat4 u_view_projection;
void main() {
    float c = cos(a_place.w);
    float s = sin(a_place.w);
    vec3 p = a_position * a_tint.w;
    gl_Position = u_view_projection * vec4(a_place.xyz + vec3(p.x * c + p.z * s, p.y, -p.x * s + p.z * c), 1.0);
}
