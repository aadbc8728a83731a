#version 330 core
out vec2 v_uv;
void main() {
    int i = gl_VertexID;
    v_uv = vec2(float(i == 1 || i == 2 || i == 4), float(i == 2 || i == 4 || i == 5));
    gl_Position = vec4(v_uv * 2.0 - 1.0, 0.0, 1.0);
}
