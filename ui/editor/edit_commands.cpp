#include "ui/editor/edit_commands.h"

#include <QUndoCommand>

#include <functional>
#include <utility>

#include "ui/editor/campaign_document.h"

namespace quorvex::editor {
namespace {

// Swaps one part of the campaign with the value it keeps: redo puts the new
// value in and keeps the old one, undo swaps them back.
template <class Part>
class ReplaceCommand : public QUndoCommand {
 public:
  using Access = std::function<Part&(CampaignDocument&)>;

  ReplaceCommand(CampaignDocument& doc, Access access, Part value, const QString& text, Change what,
                 int map, int level, int mergeId = -1)
      : QUndoCommand(text),
        doc_(doc),
        access_(std::move(access)),
        value_(std::move(value)),
        what_(what),
        map_(map),
        level_(level),
        mergeId_(mergeId) {}

  void redo() override { Swap(); }
  void undo() override { Swap(); }
  int id() const override { return mergeId_; }

  // The document already holds the newer command's value and this one keeps
  // the oldest: a merged command undoes both at once.
  bool mergeWith(const QUndoCommand* other) override { return id() >= 0 && other->id() == id(); }

 private:
  void Swap() {
    std::swap(access_(doc_), value_);
    doc_.Touch(what_, map_, level_);
  }

  CampaignDocument& doc_;
  Access access_;
  Part value_;  // the value that is not in the document now
  Change what_;
  int map_, level_;
  int mergeId_;
};

template <class Part>
bool Push(CampaignDocument& doc, typename ReplaceCommand<Part>::Access access, Part value, const QString& text,
          Change what, int map, int level, int mergeId = -1) {
  if (access(doc) == value) return false;
  doc.undoStack().push(new ReplaceCommand<Part>(doc, std::move(access), std::move(value), text, what, map, level,
                                                mergeId));
  return true;
}

EdMap& MapOf(CampaignDocument& doc, int map) { return doc.MutableData().maps.at(static_cast<size_t>(map)); }
EdLevel& LevelOf(CampaignDocument& doc, int map, int level) {
  return MapOf(doc, map).levels.at(static_cast<size_t>(level));
}

constexpr int ScriptMergeId = 1;
constexpr int MapTextMergeId = 2;

// The script lives in the document outside its data: a command of its own.
// Typing merges only with typing of the same step number.
class ScriptCommand : public QUndoCommand {
 public:
  ScriptCommand(CampaignDocument& doc, std::string value, int typing)
      : QUndoCommand(QString::fromUtf8("Правка сценария")),
        doc_(doc),
        before_(doc.script()),
        after_(std::move(value)),
        typing_(typing) {}
  void redo() override { doc_.SetScriptBytes(after_); }
  void undo() override { doc_.SetScriptBytes(before_); }
  int id() const override { return typing_ >= 0 ? ScriptMergeId : -1; }
  bool mergeWith(const QUndoCommand* other) override {
    const auto* typed = static_cast<const ScriptCommand*>(other);
    if (other->id() != id() || typed->typing_ != typing_) return false;
    after_ = typed->after_;
    // Typed back to where the step began, the step is gone.
    setObsolete(after_ == before_);
    return true;
  }

 private:
  CampaignDocument& doc_;
  std::string before_, after_;
  int typing_;
};

}  // namespace

bool EditCells(CampaignDocument& doc, int map, int level, const std::array<uint8_t, CellCount>& cells,
               const QString& text) {
  return Push<std::array<uint8_t, CellCount>>(
      doc, [map, level](CampaignDocument& d) -> auto& { return LevelOf(d, map, level).cells; }, cells, text,
      Change::Cells, map, level);
}

bool EditObjects(CampaignDocument& doc, int map, int level, std::vector<EdObject> objects, const QString& text) {
  return Push<std::vector<EdObject>>(
      doc, [map, level](CampaignDocument& d) -> auto& { return LevelOf(d, map, level).objects; },
      std::move(objects), text, Change::Objects, map, level);
}

bool EditStarts(CampaignDocument& doc, int map, std::vector<EdStart> starts, const QString& text) {
  return Push<std::vector<EdStart>>(
      doc, [map](CampaignDocument& d) -> auto& { return MapOf(d, map).starts; }, std::move(starts), text,
      Change::Starts, map, -1);
}

bool EditMapText(CampaignDocument& doc, int map, const std::string& name, const std::string& description,
                 int typing) {
  using Texts = std::pair<std::string, std::string>;
  const EdMap& m = MapOf(doc, map);
  if (m.name == name && m.description == description) return false;
  // The two texts are swapped together through a pair built on the spot.
  class TextCommand : public QUndoCommand {
   public:
    TextCommand(CampaignDocument& d, int mp, Texts value, int typing)
        : QUndoCommand(QString::fromUtf8(typing >= 0 ? "Описание карты" : "Название и описание карты")),
          doc_(d),
          map_(mp),
          value_(std::move(value)),
          typing_(typing) {}
    void redo() override { Swap(); }
    void undo() override { Swap(); }
    int id() const override { return typing_ >= 0 ? MapTextMergeId : -1; }
    // The document holds the newer command's texts and this one keeps the
    // oldest; typed back to where it began, the step is gone.
    bool mergeWith(const QUndoCommand* other) override {
      const auto* typed = static_cast<const TextCommand*>(other);
      if (other->id() != id() || typed->map_ != map_ || typed->typing_ != typing_) return false;
      const EdMap& now = MapOf(doc_, map_);
      setObsolete(now.name == value_.first && now.description == value_.second);
      return true;
    }

   private:
    void Swap() {
      EdMap& m = MapOf(doc_, map_);
      std::swap(m.name, value_.first);
      std::swap(m.description, value_.second);
      doc_.Touch(Change::MapText, map_, -1);
    }
    CampaignDocument& doc_;
    int map_;
    Texts value_;
    int typing_;
  };
  doc.undoStack().push(new TextCommand(doc, map, Texts{name, description}, typing));
  return true;
}

bool EditLevelName(CampaignDocument& doc, int map, int level, const std::string& name) {
  return Push<std::string>(
      doc, [map, level](CampaignDocument& d) -> auto& { return LevelOf(d, map, level).name; }, name,
      QString::fromUtf8("Название уровня"), Change::Structure, map, level);
}

bool EditMaps(CampaignDocument& doc, std::vector<EdMap> maps, const QString& text) {
  return Push<std::vector<EdMap>>(
      doc, [](CampaignDocument& d) -> auto& { return d.MutableData().maps; }, std::move(maps), text,
      Change::Structure, -1, -1);
}

bool EditScript(CampaignDocument& doc, std::string script, int typing) {
  if (doc.script() == script) return false;
  doc.undoStack().push(new ScriptCommand(doc, std::move(script), typing));
  return true;
}

}  // namespace quorvex::editor
