
in vec3 v_ray;
uniform vec3 u_sky_sun;
uniform vec3 u_sky_haze;
uniform vec3 u_zenith;
uniform float u_cloud_cover;
uniform float u_time;
uniform sampler2D u_clouds;
out vec4 frag;
void main() {
    vec3 ray = normalize(v_ray);
    float up = clamp(ray.y, 0.0, 1.0);
    vec3 colour = mix(u_sky_haze, u_zenith, min(sqrt(up) * 1.1, 1.0));
    float sun = max(dot(ray, u_sky_sun), 0.0);
    float glow = sun * sun;
    glow *= glow;
    glow *= glow;
    colour += vec3(1.0, 0.9, 0.7) * (smoothstep(0.9985, 0.9993, sun) * 1.5 + glow * 0.16);
#ifdef CLOUDS
    if (ray.y > 0.01) {
        vec2 uv = ray.xz / (ray.y + 0.08) * 0.35 + vec2(u_time * 0.004, u_time * 0.0015);
        float c = texture(u_clouds, uv).r;
        float cloud = smoothstep(1.0 - u_cloud_cover - 0.05, 1.0 - u_cloud_cover + 0.3, c);
        cloud *= smoothstep(0.01, 0.2, ray.y);
        vec3 lit = mix(vec3(0.72, 0.74, 0.78), vec3(1.0, 0.98, 0.95), c);
        colour = mix(colour, lit, cloud * 0.85);
    }
#endif
    frag = vec4(colour, 1.0);
}
