#pragma once
// What the drawing benchmarks share: a frame meter and the reference they are
// held to, a minimal batched raw-GL sprite draw (one program, one vertex
// buffer orphaned and filled once per frame, one indexed draw).
//
// A reference frame is 1,000 sprites of 16 x 16 texels spread over the
// 640 x 480 back buffer. "finish:0" counts the submitting thread's CPU time
// (the glFinish closing each frame is left out: llvmpipe rasterises on threads
// of its own); "finish:1" counts the wall time including glFinish.
#include <epoxy/gl.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "bench/engine_device.h"
#include "bench/raw_gl_program.h"

namespace bench {

constexpr uint32_t SPRITES = 1000;
constexpr int32_t SIZE = 16;

struct Placement {
    float x, y;
};

inline const std::vector<Placement>& placements() {
    static const std::vector<Placement> all = [] {
        std::vector<Placement> p;
        for (uint32_t i = 0; i < SPRITES; ++i) p.push_back({float(i * 37 % 624), float(i * 53 % 464)});
        return p;
    }();
    return all;
}

// Times frames: thread CPU of the submission (finish excluded), or wall time
// including glFinish.
class FrameMeter {
public:
    // Without a state (a reference measured outside the timed loop) nothing is paused.
    FrameMeter(benchmark::State* state, bool finish, uint32_t itemsPerFrame = SPRITES)
        : state_(state), finish_(finish), items_(itemsPerFrame) {}
    template <typename Submit>
    void frame(Submit&& submit) {
        const double start = finish_ ? bench::wallNs() : bench::threadCpuNs();
        submit();
        if (finish_) {
            glFinish();
            total_ += bench::wallNs() - start;
        } else {
            total_ += bench::threadCpuNs() - start;
            if (state_) state_->PauseTiming();
            glFinish();
            if (state_) state_->ResumeTiming();
        }
        ++frames_;
    }
    // Per sprite (or whatever item a frame counts).
    double nsPerItem() const { return frames_ ? total_ / double(frames_ * items_) : 0.0; }

private:
    benchmark::State* state_;
    bool finish_;
    uint32_t items_;
    double total_ = 0.0;
    uint64_t frames_ = 0;
};

// The reference. 20-byte vertices: position, texture coordinates, colour.
class RawBatch {
public:
    RawBatch() {
        const char* vs = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScale;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = vec4(aPosition * uScale + vec2(-1.0, 1.0), 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
})";
        const char* fs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 color;
void main() { color = texture(uTexture, vUv) * vColor; })";
        program_ = linkRawProgram(vs, fs);
        scale_ = glGetUniformLocation(program_, "uScale");
        textureUniform_ = glGetUniformLocation(program_, "uTexture");

        GLint previousVao = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousVao);
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &vbo_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(SPRITES * 4 * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
        for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
        std::vector<uint16_t> indices;
        for (uint32_t q = 0; q < SPRITES; ++q) {
            const uint16_t v = uint16_t(q * 4);
            indices.insert(indices.end(),
                           {v, uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 1), uint16_t(v + 3), uint16_t(v + 2)});
        }
        glGenBuffers(1, &ibo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(GLuint(previousVao));
        vertices_.resize(SPRITES * 4);
    }

    // One frame into the framebuffer bound now; leaves the program and the
    // vertex array as it found them, so the device's own bindings hold.
    void draw(GLuint texture, float width, float height) {
        const float u1 = float(SIZE) / 64.0f;
        const uint32_t white = 0xFFFFFFFFu;
        Vertex* out = vertices_.data();
        for (const Placement& p : placements()) {
            out[0] = {p.x, p.y, 0.0f, 0.0f, white};
            out[1] = {p.x + SIZE, p.y, u1, 0.0f, white};
            out[2] = {p.x, p.y + SIZE, 0.0f, u1, white};
            out[3] = {p.x + SIZE, p.y + SIZE, u1, u1, white};
            out += 4;
        }
        GLint previousProgram = 0, previousVao = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousVao);
        glUseProgram(program_);
        glUniform2f(scale_, 2.0f / width, -2.0f / height);
        glUniform1i(textureUniform_, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data());
        glDrawElements(GL_TRIANGLES, GLsizei(SPRITES * 6), GL_UNSIGNED_SHORT, nullptr);
        glBindVertexArray(GLuint(previousVao));
        glUseProgram(GLuint(previousProgram));
    }

private:
    struct Vertex {
        float x, y, u, v;
        uint32_t color;
    };
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
    GLint scale_ = -1, textureUniform_ = -1;
    std::vector<Vertex> vertices_;
};

// The raw draw measured beside a benchmark: one reference frame after each of
// the benchmark's frames (outside its timing), so both see the same load on a
// shared machine.
class RawReference {
public:
    RawReference(bool finish, GLuint texture) : meter_(nullptr, finish), texture_(texture) {
        for (int i = 0; i < 5; ++i) batch().draw(texture_, 640.0f, 480.0f);  // warm-up
        glFinish();
    }
    void frame(benchmark::State& state) {
        state.PauseTiming();
        meter_.frame([&] { batch().draw(texture_, 640.0f, 480.0f); });
        state.ResumeTiming();
    }
    double nsPerSprite() const { return meter_.nsPerItem(); }

private:
    static RawBatch& batch() {
        static RawBatch* made = new RawBatch();  // GL objects live as long as the context
        return *made;
    }
    FrameMeter meter_;
    GLuint texture_;
};

}  // namespace bench
