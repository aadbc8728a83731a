
in vec3 v_colour;
in vec3 v_ambient;
in float v_sun;
in float v_fog;
in vec3 v_shadow;
in vec2 v_detail;
in float v_gain;
uniform sampler2D u_detail;
out vec4 frag;
vec3 lit(vec3 base) {
    return base * (v_ambient + kSunColour * (v_sun * sun_seen_at(v_shadow))) + u_haze * v_fog;
}
