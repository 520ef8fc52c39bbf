/*
 * Shows RGBA pictures through one texture and one small shader program on the window's GL context.
 * init builds the GL objects and fixes the picture size; draw then uploads a picture, stretches it
 * over the given area and swaps the window. Both make the window's context current first, and so
 * does release, because GL names mean something only in their context. release is the single
 * clean-up path, used by the destructor, by a repeated init and by init's failures before the
 * texture is made.
 */
#include "platform/media/video_renderer.h"

#include <epoxy/gl.h>

#include "platform/window/window.h"

namespace platform::media {

namespace {

// A strip of two triangles over the viewport, made from the vertex index,
// so no vertex buffer is needed. Picture row 0 is the top row.
const char* const VERTEX_SHADER = R"(#version 330 core
uniform float flipY;
out vec2 uv;
void main() {
    vec2 corner = vec2((gl_VertexID & 1) != 0 ? 1.0 : 0.0, (gl_VertexID & 2) != 0 ? 1.0 : 0.0);
    uv = vec2(corner.x, 1.0 - corner.y);
    gl_Position = vec4(corner.x * 2.0 - 1.0, (corner.y * 2.0 - 1.0) * flipY, 0.0, 1.0);
}
)";

// Alpha is forced to 1, so the picture's own alpha has no effect.
const char* const FRAGMENT_SHADER = R"(#version 330 core
uniform sampler2D picture;
in vec2 uv;
out vec4 colour;
void main() {
    colour = vec4(texture(picture, uv).rgb, 1.0);
}
)";

// Returns 0 on failure, after deleting the shader. GL never uses 0 as a shader name, so callers
// can test for it.
GLuint compile(GLenum kind, const char* text) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

VideoRenderer::~VideoRenderer() { release(); }

// Can be called repeatedly: the names and window_ end up zero, so a second call deletes nothing.
void VideoRenderer::release() {
    if (window_ == nullptr || !window::isWindow(window_) || !window::makeContextCurrent(window_)) {
        // The context went with the window: nothing left to free.
        program_ = texture_ = vertexArray_ = 0;
        window_ = nullptr;
        return;
    }
    if (program_ != 0) glDeleteProgram(program_);
    if (texture_ != 0) glDeleteTextures(1, &texture_);
    if (vertexArray_ != 0) glDeleteVertexArrays(1, &vertexArray_);
    program_ = texture_ = vertexArray_ = 0;
    window_ = nullptr;
}

bool VideoRenderer::init(window::WindowTag* window, int32_t pictureWidth, int32_t pictureHeight) {
    release();
    if (window == nullptr || window::glContext(window) == nullptr || !window::makeContextCurrent(window)) return false;
    // Set before any GL object is created, because release needs it to find the context and delete
    // them.
    window_ = window;
    pictureWidth_ = pictureWidth;
    pictureHeight_ = pictureHeight;

    GLuint vertex = compile(GL_VERTEX_SHADER, VERTEX_SHADER);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER);
    // One of the two may have compiled, and release knows only the program, texture and vertex
    // array, so the survivor is deleted here.
    if (vertex == 0 || fragment == 0) {
        if (vertex != 0) glDeleteShader(vertex);
        if (fragment != 0) glDeleteShader(fragment);
        release();
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    // An attached shader is only marked for deletion and lives on until the program goes, so the
    // program stays complete.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        release();
        return false;
    }

    // The array holds no attributes, but a core profile context draws nothing without a bound
    // vertex array.
    glGenVertexArrays(1, &vertexArray_);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The default minifying filter expects mipmaps. None are made here, so without this the
    // texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Only reserves storage at the picture's size; draw fills it with glTexSubImage2D, which
    // cannot resize it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pictureWidth, pictureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    return glGetError() == GL_NO_ERROR;
}

void VideoRenderer::draw(const std::vector<uint8_t>& rgba, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (program_ == 0 || !window::isWindow(window_) || !window::makeContextCurrent(window_)) return;
    // The upload reads width × height × 4 bytes from the vector, so a shorter one would be read
    // past its end.
    if (rgba.size() < static_cast<std::size_t>(pictureWidth_) * pictureHeight_ * 4) return;

    const window::Size client = window::getClientSize(window_);
    const window::Size drawable = window::getDrawableSize(window_);
    // The area comes in client pixels, but GL works in drawable pixels. A client width of 160 with
    // a drawable width of 320 gives a scale of 2. A client size of zero falls back to 1.
    const double scaleX = client.width > 0 ? double(drawable.width) / client.width : 1.0;
    const double scaleY = client.height > 0 ? double(drawable.height) / client.height : 1.0;

    // Whatever GL state the window had: draw into its own frame buffer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // glClear obeys the scissor box, so one left enabled would leave parts of the window
    // uncleared.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawable.width, drawable.height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    // GL counts rows from the bottom; the area is given from the top.
    const GLint left = static_cast<GLint>(x * scaleX);
    const GLint areaHeight = static_cast<GLint>(height * scaleY);
    // For example, y = 10 and height 60 in a drawable 120 high give 120 - 10 - 60 = 50.
    const GLint bottom = drawable.height - static_cast<GLint>(y * scaleY) - areaHeight;
    glViewport(left, bottom, static_cast<GLsizei>(width * scaleX), areaHeight);

    // With the clip origin at the upper left GL mirrors the y axis, and a negative flipY mirrors
    // it back. The origin can be queried only from GL 4.5 on or with the extension, hence the
    // check. The flip also reverses the triangles' winding, which does not matter with culling
    // off.
    float flipY = 1.0f;
    if (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control")) {
        GLint origin = GL_LOWER_LEFT;
        glGetIntegerv(GL_CLIP_ORIGIN, &origin);
        if (origin == GL_UPPER_LEFT) flipY = -1.0f;
    }

    glUseProgram(program_);
    glUniform1f(glGetUniformLocation(program_, "flipY"), flipY);
    glUniform1i(glGetUniformLocation(program_, "picture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Other code on this context may have changed how rows are unpacked. The picture's rows follow
    // each other without gaps, which a row length of 0 stands for.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pictureWidth_, pictureHeight_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindVertexArray(vertexArray_);
    // Vertex indices 0 to 3 become the corners (0,0), (1,0), (0,1) and (1,1), which is the order a
    // strip needs to fill the rectangle.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    window::swapWindow(window_);
}

}  // namespace platform::media
