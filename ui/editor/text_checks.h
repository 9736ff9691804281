// What the campaign's files can keep of the texts an author types. The files
// are Windows-1251, so a character outside that code page cannot be saved;
// and a map's name and description form its header, a text ended by the
// first line whose last character is '~', so some tildes would cut it short.
// The editor asks these before it takes a text in, so that nothing typed is
// replaced or lost without a word.
#pragma once

#include <QString>

#include <string>

namespace quorvex::editor {

// The characters of text the code page lacks, each once, in the order they
// first appear; empty when all can be kept.
QString CharactersLost(const QString& text);

// The message naming the characters of text the code page lacks; empty when
// there are none.
QString LostCharactersMessage(const QString& text);

// Why a map with this name and description (Windows-1251, description lines
// joined with CR LF) would read back differently from its file; empty when
// it reads back as it is. A name may end with '~' only when there is no
// description (the header's end mark is then doubled); no description line
// but the last may end with one; and a map with neither name nor
// description would end the campaign.
QString MapHeaderProblem(const std::string& name, const std::string& description);

}  // namespace quorvex::editor
