
in vec3 v_world;
in vec3 v_normal;
in vec3 v_local;
in float v_shade;
#ifdef INSTANCED
flat in vec4 v_color;
flat in vec4 v_look;
#else
uniform vec4 u_color;
uniform float u_emissive;
uniform vec3 u_scale;
#endif
uniform float u_time;
out vec4 frag;
void main() {
#ifdef INSTANCED
    vec4 color = v_color;
    float emissive = v_look.x;
    vec3 scale = v_look.yzw;
#else
    vec4 color = u_color;
    float emissive = u_emissive;
    vec3 scale = u_scale;
#endif
    vec3 to_eye = normalize(u_eye - v_world);
    vec3 n = normalize(v_normal);
    if (dot(n, to_eye) < 0.0) n = -n;
    vec3 base = color.rgb * v_shade;
    float alpha = color.a;
    float gloss = 0.06;
    float shininess = 24.0;
#if PATTERN == 1
    vec2 g = abs(fract(v_world.xz) - 0.5);
    vec2 g10 = abs(fract(v_world.xz * 0.1) - 0.5);
    float line = smoothstep(0.46, 0.5, max(g.x, g.y));
    float line10 = smoothstep(0.49, 0.5, max(g10.x, g10.y));
    base *= 1.0 - 0.08 * line - 0.16 * line10;
#elif PATTERN == 2
    float across = abs(v_local.x) * scale.x;
    float half_width = 0.5 * scale.x;
    float along = v_local.z * scale.z;
    float centre = step(across, 0.08) * step(0.5, fract(along * 0.25));
    float edge = step(half_width - 0.45, across) * step(across, half_width - 0.3);
    base = mix(base, vec3(0.92, 0.9, 0.78), max(centre, edge));
#elif PATTERN == 3
    float wx = cos(v_world.x * 0.9 + u_time * 1.3) + 0.6 * cos((v_world.x + v_world.z) * 0.5 + u_time);
    float wz = cos(v_world.z * 1.3 - u_time * 1.7) + 0.6 * cos((v_world.x - v_world.z) * 0.7 - u_time * 0.8);
    n = normalize(n + vec3(wx, 0.0, wz) * 0.08);
    base *= 0.9 + 0.06 * (wx + wz);
    gloss = 0.7;
    shininess = 80.0;
#elif PATTERN == 6
    // Crate: planks on every face, a darker frame at the edges.
    vec3 a = abs(v_local) * 2.0;
    float edge = step(0.86, max(max(min(a.x, a.y), min(a.y, a.z)), min(a.x, a.z)));
    float plank = step(0.5, fract((v_local.y + v_local.x * 0.01) * 4.0));
    base *= (0.88 + 0.12 * plank) * (1.0 - 0.35 * edge);
#elif PATTERN == 7
    // Concrete: mottled, with seams every 2 m along the block.
    float seam = step(0.97, fract(v_world.x * 0.5 + v_world.z * 0.5));
    float mottle = fract(sin(dot(floor(v_world.xz * 3.0), vec2(12.9898, 78.233))) * 43758.5453);
    base *= (0.92 + 0.1 * mottle) * (1.0 - 0.3 * seam);
    base = mix(base, vec3(0.85, 0.65, 0.1), step(0.42, v_local.y) * step(0.5, fract(v_local.z * scale.z * 0.25)));
#elif PATTERN == 8
    // Ramp: yellow and black chevrons across the top.
    float stripe = step(0.5, fract((v_local.z * scale.z + abs(v_local.x) * scale.x) * 0.5));
    base = mix(base, mix(vec3(0.1), vec3(0.9, 0.75, 0.1), stripe), step(0.45, v_local.y));
#elif PATTERN == 9
    // Barrel: ribs round it and a paler lid.
    float rib = step(0.9, fract(v_local.y * 3.0 + 0.5));
    base *= 1.0 - 0.3 * rib;
    base = mix(base, base * 1.4, step(0.49, abs(v_local.y)));
#elif PATTERN == 4
    float h = clamp(v_local.y + 0.5, 0.0, 1.0);
    alpha *= (0.22 + 0.1 * sin(u_time * 3.0 + h * 8.0)) * (1.2 - h);
#elif PATTERN == 5
    float h = clamp(v_local.y + 0.5, 0.0, 1.0);
    float flicker = 0.75 + 0.25 * sin(u_time * 17.0 + v_local.x * 13.0) * sin(u_time * 11.0 + v_local.z * 9.0);
    base = mix(vec3(1.0, 0.92, 0.45), color.rgb, h);
    alpha *= (1.0 - h) * flicker;
#endif
    vec3 lit = sunlit(base, n, v_world, gloss, shininess);
#if PATTERN == 3
    // Water mirrors the sky, more so at a glancing view.
    float facing = clamp(dot(n, to_eye), 0.0, 1.0);
    float mirror = 0.25 + 0.6 * pow(1.0 - facing, 3.0);
    lit = mix(lit, mix(u_haze, u_sky, 0.6), mirror);
    alpha = max(alpha, 0.7 + 0.25 * mirror);
#endif
    vec3 colour = mix(lit, base * 1.15, emissive);
    colour = mix(colour, u_haze, fog_amount(v_world) * (1.0 - 0.5 * emissive));
    frag = vec4(colour, alpha);
}
