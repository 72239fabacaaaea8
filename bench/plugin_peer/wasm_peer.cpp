/*
 * Turns WebAssembly text into binaries and loads or runs binaries in wabt's interpreter. Text is
 * parsed into a module in memory and written out as bytes, which can then be given to a Peer or to
 * peer_load. A Peer reads, instantiates and looks up its export once, so that later calls only run
 * the function. Failures throw std::runtime_error, except in peer_load, which returns false.
 */
#include "bench/plugin_peer/wasm_peer.h"

#include <stdexcept>
#include <string>

#include <wabt/binary-reader.h>
#include <wabt/binary-writer.h>
#include <wabt/interp/binary-reader-interp.h>
#include <wabt/interp/interp.h>
#include <wabt/ir.h>
#include <wabt/stream.h>
#include <wabt/wast-lexer.h>
#include <wabt/wast-parser.h>

namespace plugin_bench {

namespace wi = wabt::interp;

std::vector<std::uint8_t> wat_to_wasm(std::string_view text) {
    wabt::Errors errors;
    wabt::Features features;
    auto lexer = wabt::WastLexer::CreateBufferLexer("bench.wat", text.data(), text.size(), &errors);
    std::unique_ptr<wabt::Module> module;
    wabt::WastParseOptions parse_options(features);
    if (wabt::Failed(wabt::ParseWatModule(lexer.get(), &module, &errors, &parse_options)))
        throw std::runtime_error("bad benchmark module: " +
                                 (errors.empty() ? std::string() : errors[0].message));
    wabt::MemoryStream stream;
    wabt::WriteBinaryOptions write_options;
    if (wabt::Failed(wabt::WriteBinaryModule(&stream, module.get(), write_options)))
        throw std::runtime_error("benchmark module not written");
    return stream.output_buffer().data;
}

// Order matters here: store is initialised from features, and as members are destroyed in reverse,
// instance and func let go of their references while the store still exists.
struct Peer::Impl {
    wabt::Features features;
    wi::Store store{features};
    wi::Instance::Ptr instance;
    wi::Func::Ptr func;
};

Peer::Peer(const std::vector<std::uint8_t>& bytes, std::string_view name) : impl_(new Impl) {
    wabt::Errors errors;
    wi::ModuleDesc desc;
    // No log stream, no debug names, stop at the first error, and tolerate errors in custom
    // sections. peer_load passes the same options.
    wabt::ReadBinaryOptions options(impl_->features, nullptr, false, true, false);
    if (wabt::Failed(wi::ReadBinaryInterp("peer", bytes.data(), bytes.size(), options, &errors, &desc)))
        throw std::runtime_error("the peer cannot read the module");
    auto module = wi::Module::New(impl_->store, desc);
    // The import list is empty, so the module must not need imports.
    wi::RefVec imports;
    wi::Trap::Ptr trap;
    impl_->instance = wi::Instance::Instantiate(impl_->store, module.ref(), imports, &trap);
    for (std::size_t i = 0; i < desc.exports.size(); ++i) {
        // The description and the instance list their exports in the same order, so one index
        // serves both. UnsafeGet does not check the kind, so the name has to belong to a function.
        if (desc.exports[i].type.name == name)
            impl_->func = impl_->store.UnsafeGet<wi::Func>(impl_->instance->exports()[i]);
    }
    if (!impl_->func) throw std::runtime_error("the peer's module lacks the export");
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
Peer::~Peer() = default;

std::uint32_t Peer::call(std::uint32_t arg) {
    wi::Values results;
    wi::Trap::Ptr trap;
    if (wabt::Failed(impl_->func->Call(impl_->store, {wi::Value::Make(arg)}, results, &trap)))
        throw std::runtime_error("the peer trapped: " + trap->message());
    return results.empty() ? 0 : results[0].Get<std::uint32_t>();
}

bool peer_load(const std::vector<std::uint8_t>& bytes) {
    wabt::Features features;
    wabt::Errors errors;
    wi::ModuleDesc desc;
    wabt::ReadBinaryOptions options(features, nullptr, false, true, false);
    return wabt::Succeeded(wi::ReadBinaryInterp("peer", bytes.data(), bytes.size(), options, &errors, &desc));
}

}  // namespace plugin_bench
