// One XML part of a Word document's zip archive, streamed through expat as it
// unpacks, so neither the part nor its text is ever held whole and the caps
// hold while the bytes come.
#pragma once

#include <string>
#include <string_view>

namespace documents {

// Receives the part's elements by local name (namespace prefix dropped) and
// the character data between them.
class PartHandler {
  public:
    virtual ~PartHandler() = default;
    virtual void start(std::string_view name) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(std::string_view utf8) = 0;

    // Ends the part early; a non-empty `clause` makes it a failure.
    void halt(std::string clause = {});
    const std::string& clause() const { return clause_; }

  private:
    friend std::string stream_part(std::string_view, const std::string&, PartHandler&);
    void* parser_ = nullptr;
    bool halted_ = false;
    std::string clause_;
};

// Streams the part `name` of the archive held in `bytes` into `handler`;
// "" when it was read to its end or halted without a clause, else the clause
// that says why not (not an archive, encrypted, over a cap, damaged).
std::string stream_part(std::string_view bytes, const std::string& name, PartHandler& handler);

}  // namespace documents
