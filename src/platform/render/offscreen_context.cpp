/*
 * Brings up an EGL display with no window system behind it, makes a desktop GL or GLES context
 * there, and gives it a framebuffer object to draw into, as a context without a surface has no
 * default one. create() fills the object step by step and leaves cleaning up after a late failure
 * to the destructor, which copes with a half-built one. When create() succeeds the context is
 * current and its framebuffer bound; makeCurrent() restores both after another context was used.
 */
#include "platform/render/offscreen_context.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

namespace mivrel {

std::unique_ptr<OffscreenContext> OffscreenContext::create(int w, int h, std::string* error, Api api) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return nullptr;
    };
    if (!epoxy_has_egl()) return fail("no EGL library");
    EGLDisplay dpy = EGL_NO_DISPLAY;
    // EGL_NO_DISPLAY asks for the client extensions, which can be read before a display exists.
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
        dpy = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (dpy == EGL_NO_DISPLAY) return fail("no surfaceless EGL display");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(dpy, &major, &minor)) return fail("eglInitialize failed");

    std::unique_ptr<OffscreenContext> c(new OffscreenContext());
    c->display_ = dpy;
    c->w_ = w;
    c->h_ = h;
    EGLContext ctx = EGL_NO_CONTEXT;
    if (api == Api::DesktopThenGles && eglBindAPI(EGL_OPENGL_API)) {
        const EGLint attrs[] = {
            EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        ctx = eglCreateContext(dpy, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attrs);
    }
    // Reached for GlesOnly, and also when desktop GL could not be bound or gave no context.
    if (ctx == EGL_NO_CONTEXT && eglBindAPI(EGL_OPENGL_ES_API)) {
        const EGLint attrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        ctx = eglCreateContext(dpy, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attrs);
        c->gles_ = true;
    }
    if (ctx == EGL_NO_CONTEXT) {
        eglTerminate(dpy);
        // The display is already terminated; a null display_ keeps the destructor from doing it
        // again.
        c->display_ = nullptr;
        return fail("no GL 3.3 or GLES 3.0 context");
    }
    c->context_ = ctx;
    if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) return fail("eglMakeCurrent failed");

    glGenFramebuffers(1, &c->fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, c->fbo_);
    glGenRenderbuffers(1, &c->color_);
    glBindRenderbuffer(GL_RENDERBUFFER, c->color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, c->color_);
    glGenRenderbuffers(1, &c->depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, c->depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, c->depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return fail("framebuffer incomplete");
    return c;
}

void OffscreenContext::makeCurrent() {
    if (!display_ || !context_) return;
    eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                   static_cast<EGLContext>(context_));
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

OffscreenContext::~OffscreenContext() {
    if (!display_) return;
    EGLDisplay dpy = static_cast<EGLDisplay>(display_);
    if (context_) {
        // GL deletes names from whichever context is current, so this one comes first. Names still
        // 0 after an early failure are ignored.
        makeCurrent();
        glDeleteFramebuffers(1, &fbo_);
        GLuint rbs[] = {color_, depth_};
        glDeleteRenderbuffers(2, rbs);
        // A context that is still current would only be marked for destruction, so it is released
        // first.
        eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(dpy, static_cast<EGLContext>(context_));
    }
    eglTerminate(dpy);
}

}  // namespace mivrel
