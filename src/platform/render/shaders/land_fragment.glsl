
void main() {
#ifdef DETAIL
    float d = texture(u_detail, v_detail).r;
    frag = vec4(lit(v_colour * (v_gain * d + (1.0 - 0.5 * v_gain))), 1.0);
#else
    frag = vec4(lit(v_colour), 1.0);
#endif
}
