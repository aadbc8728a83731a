
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec3 a_colour;
layout(location = 3) in vec4 a_place;
layout(location = 4) in vec4 a_tint;
uniform mat4 u_view_projection;
out vec3 v_lit;
void main() {
    float c = cos(a_place.w);
    float s = sin(a_place.w);
    vec3 p = a_position * a_tint.w;
    vec3 world = a_place.xyz + vec3(p.x * c + p.z * s, p.y, -p.x * s + p.z * c);
    vec3 n = vec3(a_normal.x * c + a_normal.z * s, a_normal.y, -a_normal.x * s + a_normal.z * c);
    if (dot(n, u_eye - world) < 0.0) n = -n;
    // Lit and fogged per vertex whole: one interpolated colour a pixel.
    v_lit = mix(apply_vertex_light(a_colour * a_tint.rgb, vertex_light(n), sun_visible(world, n)), u_haze,
                fog_amount(world));
    gl_Position = u_view_projection * vec4(world, 1.0);
}
