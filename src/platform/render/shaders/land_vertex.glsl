
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec3 a_colour;
uniform mat4 u_view_projection;
uniform float u_detail_scale;
uniform float u_detail_gain;
uniform float u_detail_reach;
#ifdef PLAIN
out vec3 v_lit;
#elif defined(GRAINED)
out vec3 v_lit;
out vec3 v_grain;
out vec2 v_detail;
#else
out vec3 v_colour;
out vec3 v_ambient;
out float v_sun;
out float v_fog;
out vec3 v_shadow;
out vec2 v_detail;
out float v_gain;
#endif
void main() {
    vec4 light = vertex_light(normalize(a_normal));
    float fog = fog_amount(a_position);
    // The ground's detail fades out towards u_detail_reach, where it is too fine to be seen.
    float gain = u_detail_gain * clamp((u_detail_reach - length(u_eye - a_position)) / 30.0, 0.0, 1.0);
#ifdef PLAIN
    v_lit = a_colour * (light.rgb + kSunColour * light.a) * (1.0 - fog) + u_haze * fog;
#elif defined(GRAINED)
    // The detail texture's value d scales the lit colour by 1 + gain * (d - 0.5): the pixel's
    // colour is v_lit + d * v_grain.
    vec3 lit = a_colour * (light.rgb + kSunColour * light.a) * (1.0 - fog);
    v_lit = lit * (1.0 - 0.5 * gain) + u_haze * fog;
    v_grain = lit * gain;
    v_detail = a_position.xz * u_detail_scale;
#else
    v_gain = gain;
    v_colour = a_colour;
    v_ambient = light.rgb * (1.0 - fog);
    v_sun = light.a * (1.0 - fog);
    v_fog = fog;
    v_shadow = shadow_coord(a_position, vec3(0.0, 1.0, 0.0));
    v_detail = a_position.xz * u_detail_scale;
#endif
    gl_Position = u_view_projection * vec4(a_position, 1.0);
}
