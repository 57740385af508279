#pragma once
// The error list as a plain model: what a run of checks found, errors ("NAPAKA: "), warnings
// ("OPOZORILO: ") and plain lines in the order they came, and the two marks from which the code
// that ran the checks decides whether to refuse, to ask or to show. The window TFRM022Napake
// shows one; code that needs no window (the delivery writers) reports into any.

#include <QString>
#include <QStringList>

namespace kqz {

class ErrorList {
public:
    // Removes every line and both marks.
    void Pocisti();
    // Each ignores an empty text (no line, no mark).
    void DodajNapako(const QString &text);
    void DodajOpozorilo(const QString &text);
    void DodajVrstico(const QString &text);

    bool hasErrors() const { return ImaNapake; }
    bool hasWarnings() const { return ImaOpozorila; }
    // The lines as they were added, each with its prefix.
    const QStringList &Vrstice() const { return m_lines; }

    // At least one error (warning) was added since the last clearing. A caller that reported
    // through other means may set them itself.
    bool ImaNapake = false;
    bool ImaOpozorila = false;

protected:
    // Changes with every clearing, so that a view can tell its lines are gone.
    quint64 generation() const { return m_generation; }

private:
    QStringList m_lines;
    quint64 m_generation = 0;
};

} // namespace kqz
