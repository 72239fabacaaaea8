#pragma once
// An RGBA image uploaded as an OpenGL texture for ImGui's draw lists; made and used on the UI thread
// while the window's GL context is current.

#include <cstdint>

#include <imgui.h>

namespace brendosta::ui_support {

// The largest texture side the GL context takes (at least 1).
std::uint32_t max_texture_side();

class Texture {
  public:
    Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();
    // Replaces the pixels (width * height * 4 bytes, straight sRGB); `nearest` keeps pixels sharp.
    void upload(std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba, bool nearest = false);
    // Makes room for width * height pixels without sending any; rows read undefined until sent.
    void allocate(std::uint32_t width, std::uint32_t height);
    // Replaces the texels of one rectangle of an allocated texture (width * height * 4 bytes).
    void update_rect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                     const std::uint8_t* rgba);
    bool valid() const { return id_ != 0; }
    ImTextureID id() const { return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(id_)); }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }

  private:
    unsigned id_ = 0;
    std::uint32_t width_ = 0, height_ = 0;
};

}  // namespace brendosta::ui_support
