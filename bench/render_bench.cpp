// One frame of the render test scene (data/test/render_scene.scn with
// data/test/render_scene.rp, as the render tests draw it) through the render
// manager's pipeline, forward and deferred, beside a raw GL program that
// draws the scene's triangles once with a plain shader into a target of the
// same size. Each stage ends with glFinish, so its time is its own: the
// scene's passes (or G-buffer and lights), HDR tone mapping and the
// post-effect chain; "hdr_share" is HDR's part of the frame.
#include <epoxy/gl.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/raw_gl_program.h"
#include "engine/render/deferred_renderer.h"
#include "engine/render/forward_renderer.h"
#include "engine/render/hdr_renderer.h"
#include "engine/render/post_effect.h"
#include "engine/render/post_effect_chain.h"
#include "engine/render/render_manager.h"
#include "engine/render/tests/render_scene_assets.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/scene/mesh_objekt.h"
#include "engine/scene/objekt_manager.h"
#include "engine/scene/scene_graph.h"
#include "engine/scene/tests/scene_gl_fixture.h"

namespace {

using platform::math::Vector3;
namespace gfx = platform::gfx;

// Reads the clock at the moment of the call, so a stage must be finished with glFinish before this
// is asked for its time.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The scene's triangles drawn once, white, with depth, into a framebuffer
// of its own; the context's bindings are put back afterwards.
class RawTriangles {
public:
    // Builds everything the raw draw needs once, so that draw() only clears and draws. The four
    // bindings it disturbs are read first and put back at the end, because the engine's device
    // works on the same context.
    RawTriangles(const std::vector<float>& positions, int width, int height) : width_(width), height_(height) {
        // Counts vertices, not triangles: 18 floats are 6 vertices, which glDrawArrays turns into
        // 2 triangles.
        count_ = GLsizei(positions.size() / 3);
        const char* vertexSource =
            "#version 330 core\nlayout(location = 0) in vec3 p;\nuniform mat4 m;\n"
            "void main() { gl_Position = m * vec4(p, 1.0); }\n";
        const char* fragmentSource = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
        program_ = bench::linkRawProgram(vertexSource, fragmentSource);
        matrix_ = glGetUniformLocation(program_, "m");
        GLint previousVao = 0, previousBuffer = 0, previousFramebuffer = 0, previousRenderbuffer = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousVao);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer);
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &buffer_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions.size() * sizeof(float)), positions.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        // Stores the buffer now bound to GL_ARRAY_BUFFER in the vertex array, so the buffer must
        // be bound before this call. Afterwards draw() needs to bind the vertex array alone.
        // Stride 0 means the three floats of each vertex lie directly behind one another.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glGenRenderbuffers(2, renderbuffers_);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
        // A combined depth and stencil format, as the GL_DEPTH_STENCIL_ATTACHMENT point below
        // requires.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers_[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffers_[1]);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
        glBindRenderbuffer(GL_RENDERBUFFER, GLuint(previousRenderbuffer));
        // The array buffer binding is not part of the vertex array's state, so restoring the
        // vertex array would not bring it back.
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(previousBuffer));
        glBindVertexArray(GLuint(previousVao));
    }

    // Clears, draws and waits for the picture.
    void draw(const platform::math::Matrix& viewProjection) {
        // The pipeline's next frame runs on this same context, so the program, bindings, viewport,
        // masks and switches changed below are read here and restored after the draw. These
        // queries and the restoring fall within the time the caller measures as the raw draw.
        GLint previousProgram = 0, previousVao = 0, previousFramebuffer = 0, viewport[4] = {};
        glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousVao);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousFramebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST), blend = glIsEnabled(GL_BLEND),
                        cull = glIsEnabled(GL_CULL_FACE), scissor = glIsEnabled(GL_SCISSOR_TEST);
        GLboolean depthMask = GL_TRUE, colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
        glViewport(0, 0, width_, height_);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        // glClear obeys the scissor test and the write masks as drawing does. They must be set
        // before the clear, or a state left by the pipeline could keep part of the target from
        // being cleared.
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(program_);
        // Row-vector matrices uploaded untransposed are the column-vector
        // matrix the shader multiplies with.
        glUniformMatrix4fv(matrix_, 1, GL_FALSE, &viewProjection.m[0][0]);
        glBindVertexArray(vao_);
        glDrawArrays(GL_TRIANGLES, 0, count_);
        // GL calls may return before the GPU has done the work; without this wait the caller would
        // time little more than handing over the commands.
        glFinish();
        glBindVertexArray(GLuint(previousVao));
        glUseProgram(GLuint(previousProgram));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previousFramebuffer));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glDepthMask(depthMask);
        glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
        // The first entry fixes the pair's type, which lets the others be plain braces. Each
        // switch goes back to the value read at the start, whether that was on or off.
        for (const auto& [enabled, cap] : {std::pair{depthTest, GL_DEPTH_TEST},
                                           {blend, GL_BLEND},
                                           {cull, GL_CULL_FACE},
                                           {scissor, GL_SCISSOR_TEST}}) {
            if (enabled) {
                glEnable(cap);
            } else {
                glDisable(cap);
            }
        }
    }

    // The names can only be deleted while their context is current, so this object has to go
    // before the fixture closes its device; stop() sees to that.
    ~RawTriangles() {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(2, renderbuffers_);
        glDeleteBuffers(1, &buffer_);
        glDeleteVertexArrays(1, &vao_);
        glDeleteProgram(program_);
    }
    // A copy would hold the same GL names and delete them a second time.
    RawTriangles(const RawTriangles&) = delete;
    RawTriangles& operator=(const RawTriangles&) = delete;

private:
    int width_, height_;
    GLsizei count_ = 0;
    GLuint program_ = 0, vao_ = 0, buffer_ = 0, framebuffer_ = 0, renderbuffers_[2] = {};
    // -1 is GL's own answer for a uniform it does not find, and glUniform calls ignore that
    // location.
    GLint matrix_ = -1;
};

// The render tests' scene on the GL fixture's device, its pipeline loaded.
class PipelineScene : public scenetest::SceneGlTest {
public:
    // GoogleTest leaves this pure virtual; the empty body lets the benchmark create the fixture as
    // an ordinary object, without a test runner.
    void TestBody() override {}

    // False, with the reason, when something could not be made.
    bool start(bool deferred, std::string& error) {
        // No runner calls the fixture's set-up here, so it is called by hand. A fatal GoogleTest
        // assertion only returns from the function it stands in, hence the check before each
        // further step.
        SceneGlTest::SetUp();
        if (!HasFatalFailure()) loadShippedEffects(true);
        if (!HasFatalFailure()) rendertest::loadRenderSceneAssets(32);
        if (HasFatalFailure()) {
            error = "the device, the effects or the scene's meshes were not made (is ORVO_TEST_DATA set?)";
            return false;
        }
        rendertest::loadRenderScene(graph, objects, camera);
        if (HasFatalFailure()) {
            error = "the render test scene was not loaded";
            return false;
        }
        pipeline = rendertest::loadRenderScenePipeline(*graph);
        if (!pipeline->getHdrRenderer().isChainReady()) {
            error = "the pipeline's HDR chain is not ready";
            return false;
        }
        if (deferred) {
            // Permission is given before the renderer is asked to switch on. It is a static
            // setting that outlives this scene, so stop() withdraws it.
            Orvo::DeferredRenderer::setDeferredAllowed(true);
            if (!pipeline->getDeferredRenderer() || !pipeline->getDeferredRenderer()->setEnabled(true)) {
                error = "the deferred renderer was not switched on";
                return false;
            }
        }
        // Needs the loaded objects, and must come before the raw draw is made, which uploads the
        // positions in its constructor.
        collectTriangles();
        raw = std::make_unique<RawTriangles>(positions, width(), height());
        return true;
    }

    // Also runs after a start() that failed halfway, when some pointers are still empty; resetting
    // those does nothing. Whatever uses the device is released before TearDown(), and the static
    // settings go back so that the next benchmark does not inherit them.
    void stop() {
        raw.reset();
        pipeline.reset();
        Orvo::HDRRenderer::setProcessHdrMode(0);
        Orvo::DeferredRenderer::setDeferredAllowed(false);
        objects.reset();
        graph.reset();
        camera.reset();
        Orvo::TextureManager::resetForTests();
        SceneGlTest::TearDown();
    }

    struct Times {
        double scene = 0, hdr = 0, chain = 0, raw = 0;
        bool drawn = false;
    };

    // One pipeline frame as pipeline_frame.h draws it, without its read-backs,
    // each stage finished before the next; then the raw draw.
    Times frame() {
        Times t;
        // The matrices are refreshed before anything draws, since the pipeline and the raw draw at
        // the end both take their view from this camera.
        camera->refreshMatrices();
        camera->apply();
        device->setRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
        device->setRenderState(gfx::RS_ALPHABLENDENABLE, 0);
        device->beginScene();
        Orvo::PostEffectRenderer& chain = pipeline->getPostEffectRenderer();
        Orvo::DeferredRenderer* deferred = pipeline->getDeferredRenderer();
        std::shared_ptr<gfx::Texture> scene;
        // The clock starts after the camera and state set-up, which therefore counts towards no
        // stage.
        auto start = std::chrono::steady_clock::now();
        bool drawn = false;
        if (deferred && deferred->isEnabled()) {
            // The lights are drawn only when the G-buffer pass succeeded.
            drawn = deferred->renderGBuffer(camera.get(), 0) && deferred->renderLights(camera.get(), nullptr);
            scene = deferred->getTexture(Orvo::DeferredRenderer::BACKBUFFER);
        } else {
            drawn = pipeline->getForwardRenderer().render(camera.get(), 0);
            scene = pipeline->getForwardRenderer().getColorTexture();
        }
        // Without this wait, unfinished scene work would be charged to the HDR stage that follows.
        glFinish();
        t.scene = secondsSince(start);
        start = std::chrono::steady_clock::now();
        // Short-circuiting skips HDR when the scene failed, gave no texture or the chain was not
        // created. The time step passed is a fixed 1/60 second, not the measured frame time, so a
        // slow machine is given the same step as a fast one.
        drawn = drawn && scene && chain.isCreated() &&
                pipeline->getHdrRenderer().process(chain.getSourceSurface(), scene, 1.0f / 60.0f);
        glFinish();
        t.hdr = secondsSince(start);
        start = std::chrono::steady_clock::now();
        if (drawn) Orvo::renderPostEffects(chain, camera.get());
        glFinish();
        t.chain = secondsSince(start);
        device->endScene();
        // The raw draw has a start time of its own and comes after endScene(), so it adds nothing
        // to the pipeline's three stages.
        start = std::chrono::steady_clock::now();
        raw->draw(camera->getViewProjection());
        t.raw = secondsSince(start);
        t.drawn = drawn;
        return t;
    }

    // Nine floats make a triangle, three corners of three coordinates each: 18 floats are 2
    // triangles.
    std::size_t triangles() const { return positions.size() / 9; }

private:
    // Every mesh object's triangles placed in the world.
    void collectTriangles() {
        // The names have to match those in the scene file. An object that is not found, is no mesh
        // object or has no mesh is passed over without an error, and its triangles are then absent
        // from both the raw draw and the "triangles" counter.
        for (const wchar_t* name : {L"Boden", L"Kiste", L"Spiegel", L"See"}) {
            auto* object = dynamic_cast<Orvo::MeshObjekt*>(objects->get(name));
            if (!object || !object->getMesh() || !object->getMesh()->getMesh()) continue;
            const gfx::Mesh& mesh = *object->getMesh()->getMesh();
            for (uint32_t f = 0; f < mesh.numFaces(); ++f)
                for (uint32_t corner = 0; corner < 3; ++corner) {
                    // Indexed corners are written out one by one, so a vertex shared by several
                    // faces is repeated. With the world matrix applied here once, the raw shader
                    // needs only the view-projection matrix.
                    const Vector3 p = platform::math::vec3TransformCoord(mesh.position(mesh.index(f, corner)),
                                                                         object->getWorldMatrix());
                    positions.insert(positions.end(), {p.x, p.y, p.z});
                }
        }
    }

    std::unique_ptr<Orvo::SceneGraph> graph;
    std::unique_ptr<Orvo::ObjektManager> objects;
    std::unique_ptr<Orvo::LookAtCamera> camera;
    std::unique_ptr<Orvo::RenderManager> pipeline;
    // Filled by appending, so each scene object is started once.
    std::vector<float> positions;
    std::unique_ptr<RawTriangles> raw;
};

// Runs the same measurement for both renderers; they differ only in the flag given to start().
// Every way out after start() passes through stop(), since the fixture is not torn down by a
// runner.
void PipelineFrame(benchmark::State& state, bool deferred) {
    PipelineScene scene;
    std::string error;
    if (!scene.start(deferred, error)) {
        state.SkipWithError(error.c_str());
        scene.stop();
        return;
    }
    // The first frames compile and fill what later frames find ready.
    for (int k = 0; k < 3; ++k) scene.frame();
    PipelineScene::Times sum;
    for (auto _ : state) {
        const PipelineScene::Times t = scene.frame();
        // A skipped benchmark must leave its loop itself. Breaking before the sums keeps the
        // failed frame's times out of them.
        if (!t.drawn) {
            state.SkipWithError("the pipeline drew no frame");
            break;
        }
        sum.scene += t.scene;
        sum.hdr += t.hdr;
        sum.chain += t.chain;
        sum.raw += t.raw;
        // Only the pipeline's stages count as the benchmark's time; the raw draw shows up in the
        // counters alone.
        state.SetIterationTime(t.scene + t.hdr + t.chain);
    }
    const double n = double(state.iterations());
    const double frame = sum.scene + sum.hdr + sum.chain;
    // Guards the divisions below when no frame was measured.
    if (n > 0 && frame > 0) {
        state.counters["scene_ms"] = sum.scene / n * 1e3;
        state.counters["hdr_ms"] = sum.hdr / n * 1e3;
        state.counters["chain_ms"] = sum.chain / n * 1e3;
        // With sums of 2 ms for the scene, 1 ms for HDR and 1 ms for the chain, the share is 1 / 4
        // = 0.25. If the raw draws took 0.5 ms, the ratio below is 4 / 0.5 = 8.
        state.counters["hdr_share"] = sum.hdr / frame;
        state.counters["raw_ms"] = sum.raw / n * 1e3;
        state.counters["ratio"] = sum.raw > 0 ? frame / sum.raw : 0.0;
        state.counters["triangles"] = double(scene.triangles());
    }
    scene.stop();
}
// Manual time makes the library use the value from SetIterationTime() in place of its own clock,
// which would include the raw draw.
BENCHMARK_CAPTURE(PipelineFrame, forward, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PipelineFrame, deferred, true)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
