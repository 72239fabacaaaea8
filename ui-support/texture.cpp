/*
 * Owns one OpenGL texture name and the size last given to it. The first upload or allocation
 * creates the name, later ones replace the storage under it, and partial updates are checked
 * against the stored size.
 */
#include "ui-support/texture.h"

#include <SDL_opengl.h>

namespace brendosta::ui_support {

std::uint32_t max_texture_side() {
    // Stays 0 if the query fails, and the result is then 1.
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return side > 0 ? static_cast<std::uint32_t>(side) : 1;
}

Texture::~Texture() {
    if (id_ != 0) {
        GLuint id = id_;
        glDeleteTextures(1, &id);
    }
}

void Texture::upload(std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba, bool nearest) {
    if (id_ == 0) {
        GLuint id = 0;
        glGenTextures(1, &id);
        id_ = id;
    }
    glBindTexture(GL_TEXTURE_2D, id_);
    const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    // Only level 0 is supplied, and OpenGL's default minifying filter would need mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    width_ = width;
    height_ = height;
}

void Texture::allocate(std::uint32_t width, std::uint32_t height) {
    upload(width, height, nullptr);
}

void Texture::update_rect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                          const std::uint8_t* rgba) {
    // These checks keep the subtractions below from wrapping. In a texture 256 wide, x = 200
    // leaves 56, so a width of 57 is dropped whole, not clipped.
    if (id_ == 0 || x >= width_ || y >= height_ || width == 0 || height == 0) return;
    if (width > width_ - x || height > height_ - y) return;
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(x), static_cast<GLint>(y),
                    static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                    rgba);
}

}  // namespace brendosta::ui_support
