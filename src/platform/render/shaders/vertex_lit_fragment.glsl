
in vec3 v_lit;
out vec4 frag;
void main() {
    frag = vec4(v_lit, 1.0);
}
