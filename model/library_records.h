#pragma once
// Team-library records: the libraries a file has enabled, what it imported from them, and the manifest
// of a published library. Versions count a library's publications.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brendosta::model {

using NodeId = std::uint64_t;

struct LibraryLink {
    std::string id;
    std::string name;
    std::string path;           // a file path or a server address
    std::uint64_t version = 0;  // the version this file has taken over
    bool operator==(const LibraryLink&) const = default;
};

// A component copied from a library.
struct ImportedComponent {
    std::string library;                  // the library's id
    std::uint64_t key = 0;                // the component's node id in the library
    NodeId root = 0;                      // root of the local copy
    std::uint64_t version = 0;            // the library version copied
    std::map<std::uint64_t, NodeId> ids;  // library node id -> local node id
    bool operator==(const ImportedComponent&) const = default;
};

// A style, variable collection or variable copied from a library.
struct ImportedRecord {
    std::string library;
    std::string key;    // its id in the library
    std::string local;  // its id in this file
    std::uint64_t version = 0;
    bool operator==(const ImportedRecord&) const = default;
};

struct Libraries {
    std::vector<LibraryLink> enabled;
    std::optional<NodeId> store;  // the hidden page of imported components; none before the first import
    std::vector<ImportedComponent> components;
    std::vector<ImportedRecord> styles;
    std::vector<ImportedRecord> collections;
    std::vector<ImportedRecord> variables;
    bool operator==(const Libraries&) const = default;
};

struct LibraryAsset {
    NodeId id = 0;
    std::string name;
    bool set = false;  // a component set
    std::uint64_t version = 0;
    bool published = false;
    bool operator==(const LibraryAsset&) const = default;
};
struct LibraryStyle {
    std::string id;
    std::string name;
    std::string type;  // the style's kind
    std::uint64_t version = 0;
    bool published = false;
    bool operator==(const LibraryStyle&) const = default;
};
struct LibraryCollection {
    std::string id;
    std::string name;
    std::uint64_t version = 0;
    bool published = false;
    bool operator==(const LibraryCollection&) const = default;
};
struct LibraryVariable {
    std::string id;
    std::string name;
    std::string collection;  // its collection's id
    std::string type;        // its resolved type
    std::uint64_t version = 0;
    bool published = false;
    bool operator==(const LibraryVariable&) const = default;
};

// The description of a published library.
struct LibraryManifest {
    std::string id;
    std::string name;
    std::uint64_t version = 0;
    std::string description;
    std::uint64_t time = 0;  // when it was published
    std::vector<LibraryAsset> components;
    std::vector<LibraryStyle> styles;
    std::vector<LibraryCollection> collections;
    std::vector<LibraryVariable> variables;
    bool operator==(const LibraryManifest&) const = default;
};

}  // namespace brendosta::model
