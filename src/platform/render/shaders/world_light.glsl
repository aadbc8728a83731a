
uniform vec3 u_sun;
uniform vec3 u_eye;
uniform vec3 u_haze;
uniform vec3 u_sky;
uniform float u_fog_half;
uniform mat4 u_shadow_matrix;
uniform sampler2DShadow u_shadow_map;
const vec3 kSunColour = vec3(1.0, 0.95, 0.85);
// Where a point lies in the shadow map (x, y) and its depth there (z), lifted off its surface
// along `n`: linear in the point, so a vertex shader can work it out for its pixels.
vec3 shadow_coord(vec3 world, vec3 n) {
    return (u_shadow_matrix * vec4(world + n * 0.06, 1.0)).xyz - vec3(0.0, 0.0, 0.0012);
}
// The sun's visibility (0..1) at a shadow-map coordinate; the map's border is lit.
float sun_seen_at(vec3 s) {
#ifdef SHADOWS
    return texture(u_shadow_map, s);
#else
    return 1.0;
#endif
}
float sun_visible(vec3 world, vec3 n) {
#ifdef SHADOWS
    return sun_seen_at(shadow_coord(world, n));
#else
    return 1.0;
#endif
}
vec3 sunlit(vec3 base, vec3 n, vec3 world, float gloss, float shininess) {
    vec3 to_eye = normalize(u_eye - world);
    vec3 ambient = mix(vec3(0.32, 0.29, 0.24), u_sky * 0.9 + vec3(0.1), n.y * 0.5 + 0.5);
    float diffuse = max(dot(n, u_sun), 0.0) * sun_visible(world, n);
    vec3 halfway = normalize(u_sun + to_eye);
    float highlight = pow(max(dot(n, halfway), 0.0), shininess) * gloss * diffuse;
    return base * (ambient * 0.6 + kSunColour * diffuse * 0.8) + kSunColour * highlight;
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
    return base * (light.rgb + kSunColour * (light.a * sun_seen));
}
