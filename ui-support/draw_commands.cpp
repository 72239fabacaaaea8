#include "ui-support/draw_commands.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brendosta::ui_support {
namespace {

// Pixel columns and rows, ends included; rows from the framebuffer's top.
struct Pixels {
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
    double x1 = -std::numeric_limits<double>::infinity(), y1 = x1;
    bool empty() const { return !(x1 >= x0 && y1 >= y0); }
    bool within(const Pixels& p) const {
        return empty() || (x0 >= p.x0 && y0 >= p.y0 && x1 <= p.x1 && y1 <= p.y1);
    }
    void add(const Pixels& p) {
        x0 = std::min(x0, p.x0), y0 = std::min(y0, p.y0);
        x1 = std::max(x1, p.x1), y1 = std::max(y1, p.y1);
    }
};

// Every pixel whose centre the command's triangles can reach (a pixel more where a centre lies on an
// edge: erring that way only joins less).
Pixels reached(const ImDrawList& list, const ImDrawCmd& cmd, const ScissorSpace& s) {
    float x0 = std::numeric_limits<float>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
    const ImDrawVert* vtx = list.VtxBuffer.Data + cmd.VtxOffset;
    for (unsigned i = 0; i < cmd.ElemCount; ++i) {
        const ImVec2 p = vtx[idx[i]].pos;
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    Pixels out;
    if (!(x1 >= x0 && y1 >= y0)) return out;
    out.x0 = std::ceil((x0 - s.offset.x) * s.scale.x - 0.5);
    out.x1 = std::floor((x1 - s.offset.x) * s.scale.x - 0.5);
    out.y0 = std::ceil((y0 - s.offset.y) * s.scale.y - 0.5);
    out.y1 = std::floor((y1 - s.offset.y) * s.scale.y - 0.5);
    return out;
}

// The pixels the back end's scissor lets through, as it computes it (glScissor counts rows up from the
// bottom, and each of its numbers is cut towards zero).
Pixels scissor(const ImVec4& clip, const ScissorSpace& s) {
    const double min_x = (clip.x - s.offset.x) * s.scale.x, min_y = (clip.y - s.offset.y) * s.scale.y;
    const double max_x = (clip.z - s.offset.x) * s.scale.x, max_y = (clip.w - s.offset.y) * s.scale.y;
    Pixels out;
    if (!(max_x > min_x && max_y > min_y)) return out;  // drawn nowhere
    const double x = std::trunc(min_x), w = std::trunc(max_x - min_x);
    const double y_up = std::trunc(s.height - max_y), h = std::trunc(max_y - min_y);
    out.x0 = x;
    out.x1 = x + w - 1;
    out.y0 = s.height - (y_up + h);
    out.y1 = s.height - 1 - y_up;
    return out;
}

ImVec4 union_of(const ImVec4& a, const ImVec4& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
}

bool same_clip(const ImVec4& a, const ImVec4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

}  // namespace

void join_unclipped_commands(ImDrawList& list, const ScissorSpace& space) {
    ImVector<ImDrawCmd>& cmds = list.CmdBuffer;
    if (cmds.Size < 2) return;
    // A run so far: its clip, the pixels its triangles reach and whether its scissor cuts any of them (then
    // the run keeps that clip; otherwise any clip that cuts none of them will do).
    int out = 0;
    Pixels pixels = reached(list, cmds[0], space);
    bool cut = !pixels.within(scissor(cmds[0].ClipRect, space));
    for (int i = 1; i < cmds.Size; ++i) {
        ImDrawCmd& run = cmds[out];
        const ImDrawCmd& next = cmds[i];
        const bool joinable = !run.UserCallback && !next.UserCallback && run.TextureId == next.TextureId &&
                              run.VtxOffset == next.VtxOffset &&
                              next.IdxOffset == run.IdxOffset + run.ElemCount;
        if (joinable) {
            const Pixels next_pixels = reached(list, next, space);
            const bool next_cut = !next_pixels.within(scissor(next.ClipRect, space));
            bool joined = false;
            if (!cut && !next_cut) {
                const ImVec4 both = union_of(run.ClipRect, next.ClipRect);
                Pixels all = pixels;
                all.add(next_pixels);
                // Cut to whole pixels the union of two scissors can lose a column: then keep them apart.
                if (all.within(scissor(both, space))) {
                    run.ClipRect = both;
                    joined = true;
                }
            } else if (cut && !next_cut) {
                joined = next_pixels.within(scissor(run.ClipRect, space));
            } else if (!cut && next_cut) {
                if (pixels.within(scissor(next.ClipRect, space))) {
                    run.ClipRect = next.ClipRect;
                    cut = true;
                    joined = true;
                }
            } else {
                joined = same_clip(run.ClipRect, next.ClipRect);
            }
            if (joined) {
                run.ElemCount += next.ElemCount;
                pixels.add(next_pixels);
                continue;
            }
        }
        cmds[++out] = next;
        pixels = reached(list, cmds[out], space);
        cut = !pixels.within(scissor(cmds[out].ClipRect, space));
    }
    cmds.resize(out + 1);
}

void join_unclipped_commands(ImDrawData& data) {
    // The back ends take the framebuffer height cut to whole pixels.
    const ScissorSpace space{data.DisplayPos, data.FramebufferScale,
                             std::trunc(data.DisplaySize.y * data.FramebufferScale.y)};
    for (int i = 0; i < data.CmdListsCount; ++i)
        join_unclipped_commands(*data.CmdLists[i], space);
}

}  // namespace brendosta::ui_support
