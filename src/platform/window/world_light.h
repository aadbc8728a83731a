/*
 * Gives shaders two routes to the same ambient and diffuse light: sunlit() does it all at once and
 * adds a highlight, while vertex_light() and apply_vertex_light() split it so that the sun's
 * visibility can come in later. The constants are repeated in both routes, so change them together
 * or surfaces will stop matching. fogged() blends a colour towards the haze by distance.
 */
#pragma once

// The light every lit shader of the 3D scene shares (GLSL, after the "#version" line): the
// sun with its shadow map, the sky's light and the distance fog. The uniforms are set by
// WorldRenderer::apply_light().
namespace convoy {

// Normals and u_sun must have unit length, as nothing here normalises them. The 0.06 push along
// the normal and the 0.0012 depth bias keep a surface from shadowing itself; points outside the
// shadow map count as sunlit. Fog is half at u_fog_half, which must not be zero: d = 1 gives 1 -
// exp(-0.6931) = 0.5, and d = 2 about 0.86.
inline constexpr const char* kWorldLightGlsl = R"(
uniform vec3 u_sun;
uniform vec3 u_eye;
uniform vec3 u_haze;
uniform vec3 u_sky;
uniform float u_fog_half;
uniform int u_shadows;
uniform mat4 u_shadow_matrix;
uniform sampler2DShadow u_shadow_map;
float sun_visible(vec3 world, vec3 n) {
    if (u_shadows == 0) return 1.0;
    vec4 s = u_shadow_matrix * vec4(world + n * 0.06, 1.0);
    vec3 c = s.xyz / s.w;
    if (c.x <= 0.0 || c.y <= 0.0 || c.x >= 1.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    return texture(u_shadow_map, vec3(c.xy, c.z - 0.0012));
}
vec3 sunlit(vec3 base, vec3 n, vec3 world, float gloss, float shininess) {
    vec3 to_eye = normalize(u_eye - world);
    vec3 sun_colour = vec3(1.0, 0.95, 0.85);
    vec3 ambient = mix(vec3(0.32, 0.29, 0.24), u_sky * 0.9 + vec3(0.1), n.y * 0.5 + 0.5);
    float diffuse = max(dot(n, u_sun), 0.0) * sun_visible(world, n);
    vec3 halfway = normalize(u_sun + to_eye);
    float highlight = pow(max(dot(n, halfway), 0.0), shininess) * gloss * diffuse;
    return base * (ambient * 0.6 + sun_colour * diffuse * 0.8) + sun_colour * highlight;
}
float fog_amount(vec3 world) {
    float d = length(u_eye - world) / u_fog_half;
    return clamp(1.0 - exp(-0.6931 * d * sqrt(d)), 0.0, 1.0);
}
vec3 fogged(vec3 colour, vec3 world) {
    return mix(colour, u_haze, fog_amount(world));
}
// The light without the sun's shadow, for a vertex: ambient (rgb) and the sun's share (a).
vec4 vertex_light(vec3 n) {
    vec3 ambient = mix(vec3(0.32, 0.29, 0.24), u_sky * 0.9 + vec3(0.1), n.y * 0.5 + 0.5) * 0.6;
    return vec4(ambient, max(dot(n, u_sun), 0.0) * 0.8);
}
// The colour lit by a vertex's light, with the sun's visibility `sun_seen` (0..1).
vec3 apply_vertex_light(vec3 base, vec4 light, float sun_seen) {
    return base * (light.rgb + vec3(1.0, 0.95, 0.85) * (light.a * sun_seen));
}
)";

}  // namespace convoy
