
uniform mat4 u_inverse_view_projection;
uniform vec3 u_sky_eye;
out vec3 v_ray;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vec4 far_point = u_inverse_view_projection * vec4(p, 1.0, 1.0);
    v_ray = far_point.xyz - u_sky_eye * far_point.w;
    // Only what lies above a line a little below the horizon is drawn (linear across the
    // screen too): below it the land covers the sky, or the frame's clear colour (the haze)
    // is what the sky would be there.
    vec4 centre = u_inverse_view_projection * vec4(0.0, 0.0, 1.0, 1.0);
    vec3 forward = normalize(centre.xyz / centre.w - u_sky_eye);
    gl_ClipDistance[0] = v_ray.y + 0.1 * dot(v_ray, forward);
    gl_Position = vec4(p, 1.0, 1.0);
}
