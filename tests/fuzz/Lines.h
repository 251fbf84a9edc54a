#pragma once

// The lines of a run: each outside writer's own lines are tokens that show a piece at once
// ("w2-000153-k7Qz": writer, number, a check made from the seed, the writer and the number;
// the filler lines of a group near the limit carry a padding the check covers too), and each
// Quillory copy adds families of a pool of its own ("Fam c1 0042").

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace fuzz::lines {

// The writer that makes the groups' first lines.
constexpr int kSetupWriter = 0;

QByteArray token(quint64 seed, int writer, int number, int padding = 0);

struct Token {
    int writer = 0;
    int number = 0;
};
// The token's writer and number when the line is a whole token of this seed's.
std::optional<Token> parseToken(quint64 seed, const QByteArray &line);

QByteArray family(int copy, int number);
// The copy and number of a family of a pool (`copies` pools of `poolSize` each).
std::optional<std::pair<int, int>> parseFamily(const QByteArray &line, int copies, int poolSize);

// The lines of a file's bytes: split at LF, a CR before it kept out, the empty last piece
// after a final LF dropped (an empty file has none). `complete` says whether the bytes end with
// a line end (or are empty).
QList<QByteArray> split(const QByteArray &bytes, bool *complete = nullptr);

} // namespace fuzz::lines

#include <QJsonObject>

namespace fuzz::lines {

// A group's content as the checks need it: its lines in order, but the lines it began with (the
// setup writer's numbers [first, first + count), of which a group near the limit has thousands)
// counted rather than kept, with those missing and those repeated named.
struct Summary {
    bool exists = true;
    qint64 size = 0;
    // Whether the bytes end with a line end (or are empty): a file cut inside a line does not.
    bool complete = true;
    QList<QByteArray> lines;
    int firstHeld = 0;
    QList<int> firstMissing;
    QList<QByteArray> firstRepeated;

    bool isEmpty() const { return exists && lines.isEmpty() && firstHeld == 0; }
    QJsonObject toJson() const;
    static Summary fromJson(const QJsonObject &json);
    bool sameContent(const Summary &other) const
    {
        return exists == other.exists && lines == other.lines && firstHeld == other.firstHeld
            && firstMissing == other.firstMissing && firstRepeated == other.firstRepeated;
    }
};
Summary summarize(quint64 seed, int first, int count, const QList<QByteArray> &lines);
Summary missingGroup();

} // namespace fuzz::lines
