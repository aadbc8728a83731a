#version 330 core
uniform sampler2D u_frame;
in vec2 v_uv;
out vec4 frag;
void main() {
    frag = texture(u_frame, v_uv);
}
