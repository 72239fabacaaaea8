#pragma once
// Ids of written layers going into a document's touched set together, as runs of writes over many layers
// make them.

#include <vector>

#include "model/document.h"

namespace brendosta::model {

// Adds `ids` (any order, repeats allowed; left empty) to `doc.touched`, or to the list of a batch open on
// this thread for the document. A few ids into a large set go in one by one; more take one ordered merge
// of both rather than one insertion each.
void add_to_touched(Document& doc, std::vector<NodeId>& ids);

// While one is open on this thread, the ids `record_change` marks in its document past the first few are
// listed, and go into `touched` together when it closes (a few go in at once: a list would cost them
// more). For a run of writes that reads and takes nothing out of `touched` meanwhile (a layout pass over
// a frame's rows).
class TouchedBatch {
  public:
    explicit TouchedBatch(Document& doc);
    TouchedBatch(const TouchedBatch&) = delete;
    TouchedBatch& operator=(const TouchedBatch&) = delete;
    ~TouchedBatch();

  private:
    friend void record_change(Document& doc, NodeId id);
    friend void add_to_touched(Document& doc, std::vector<NodeId>& ids);
    void mark(NodeId id);
    static constexpr int kAtOnce = 16;
    Document& doc_;
    TouchedBatch* outer_;
    int at_once_ = 0;
    std::vector<NodeId> ids_;
};

}  // namespace brendosta::model
