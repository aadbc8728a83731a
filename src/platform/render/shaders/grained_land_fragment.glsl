
in vec3 v_lit;
in vec3 v_grain;
in vec2 v_detail;
uniform sampler2D u_detail;
out vec4 frag;
void main() {
    frag = vec4(v_lit + v_grain * texture(u_detail, v_detail).r, 1.0);
}
