
uniform float u_half_width;
void main() {
    float a = abs(v_colour.x);
    float along = v_colour.y;
#ifdef PLAIN_GRAIN
    float grain = 0.5;
#else
    float grain = texture(u_detail, v_detail).r;
#endif
#if SURFACE == 0
    vec3 base = vec3(0.23, 0.23, 0.24) * (0.8 + 0.35 * grain);
    float centre = step(a, 0.1) * step(0.45, fract(along / 7.0));
    float edge = step(u_half_width - 0.5, a) * step(a, u_half_width - 0.32);
    base = mix(base, vec3(0.88, 0.86, 0.74), max(centre, edge));
#elif SURFACE == 1
    vec3 base = vec3(0.53, 0.50, 0.45) * (0.6 + 0.65 * grain);
    base *= 1.0 - 0.12 * step(abs(a - 1.9), 0.5);
#elif SURFACE == 2
    vec3 base = vec3(0.47, 0.37, 0.26) * (0.7 + 0.5 * grain);
    base *= 1.0 - 0.2 * step(abs(a - 1.9), 0.45);
#else
    vec3 base = vec3(0.82, 0.84, 0.88) * (0.9 + 0.12 * grain);
    base = mix(base, vec3(0.56, 0.54, 0.52), 0.5 * step(abs(a - 1.9), 0.4));
#endif
    base = mix(base, base * 0.8, step(u_half_width - 0.2, a));
    frag = vec4(lit(base), 1.0);
}
