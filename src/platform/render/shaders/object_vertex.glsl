
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in float a_shade;
uniform mat4 u_view_projection;
uniform float u_time;
#ifdef INSTANCED
layout(location = 3) in mat4 a_model;
layout(location = 7) in vec4 a_color;
layout(location = 8) in vec4 a_look;
flat out vec4 v_color;
flat out vec4 v_look;
#else
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
uniform int u_pattern;
#endif
out vec3 v_world;
out vec3 v_normal;
out vec3 v_local;
out float v_shade;
void main() {
    vec3 p = a_position;
#ifdef INSTANCED
    mat4 model = a_model;
    // The cofactor of the model's 3x3 part (normal_matrix() below).
    mat3 normal_matrix = mat3(cross(model[1].xyz, model[2].xyz), cross(model[2].xyz, model[0].xyz),
                              cross(model[0].xyz, model[1].xyz));
    v_color = a_color;
    v_look = a_look;
#else
    mat4 model = u_model;
    mat3 normal_matrix = u_normal_matrix;
    if (u_pattern == 5) {
        float h = p.y + 0.5;
        p.x += sin(u_time * 7.0 + h * 5.0) * 0.07 * h;
        p.z += cos(u_time * 6.0 + h * 4.0) * 0.07 * h;
        p.y = -0.5 + h * (0.9 + 0.1 * sin(u_time * 11.0));
    }
#endif
    vec4 world = model * vec4(p, 1.0);
    v_world = world.xyz;
    v_normal = normal_matrix * a_normal;
    v_local = a_position;
    v_shade = a_shade;
    gl_Position = u_view_projection * world;
}
