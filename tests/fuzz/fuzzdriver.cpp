// A deterministic driver for the fuzz entry point, for builds without
// libFuzzer (the test suite's g++ build): it replays every input of the
// corpus, then as many inputs as asked made from them by a fixed-seed
// mutator. The same seed always runs the same inputs, so a failure found
// in the suite can be run again.
//
//   raylink-path-fuzz [--runs N] [--seed S] [--max-length L] [--save DIR] FILE|FOLDER...
//
// --save writes each generated input to DIR before it runs, so that the one
// that crashed is the last file written.

#include "raylinkpathfuzz.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Input = std::vector<uint8_t>;

std::vector<Input> readCorpus(const QString& path)
{
    std::vector<Input> inputs;
    QStringList files;
    const QFileInfo info(path);
    if (info.isDir()) {
        for (const QString& name : QDir(path).entryList(QDir::Files, QDir::Name))
            files << QDir(path).filePath(name);
    } else {
        files << path;
    }
    for (const QString& file : files) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = in.readAll();
        inputs.emplace_back(bytes.begin(), bytes.end());
    }
    return inputs;
}

// Values that sit on the edges decoders and counts care about.
const uint8_t Interesting[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x07, 0x08, 0x0B, 0x0F, 0x10,
                               0x3F, 0x40, 0x7F, 0x80, 0xAA, 0xFC, 0xFD, 0xFE, 0xFF};

Input mutate(const std::vector<Input>& corpus, std::mt19937& random, size_t maxLength)
{
    Input input = corpus.empty() ? Input() : corpus[random() % corpus.size()];
    const int steps = 1 + int(random() % 8);
    for (int step = 0; step < steps; ++step) {
        const size_t at = input.empty() ? 0 : random() % (input.size() + 1);
        switch (random() % 6) {
        case 0: // flip a bit
            if (!input.empty())
                input[random() % input.size()] ^= uint8_t(1u << (random() % 8));
            break;
        case 1: // an edge value
            if (!input.empty())
                input[random() % input.size()] = Interesting[random() % sizeof Interesting];
            break;
        case 2: { // insert random bytes
            const size_t count = 1 + random() % 16;
            for (size_t i = 0; i < count; ++i)
                input.insert(input.begin() + long(at), uint8_t(random()));
            break;
        }
        case 3: { // remove a run
            const size_t count = input.empty() ? 0 : qMin<size_t>(1 + random() % 16, input.size() - qMin(at, input.size()));
            input.erase(input.begin() + long(qMin(at, input.size())), input.begin() + long(qMin(at, input.size()) + count));
            break;
        }
        case 4: { // splice in part of another input
            if (corpus.empty())
                break;
            const Input& other = corpus[random() % corpus.size()];
            if (other.empty())
                break;
            const size_t from = random() % other.size();
            const size_t count = 1 + random() % (other.size() - from);
            input.insert(input.begin() + long(at), other.begin() + long(from), other.begin() + long(from + count));
            break;
        }
        default: { // duplicate a run, as repeated replies do
            if (input.empty())
                break;
            const size_t from = random() % input.size();
            const size_t count = 1 + random() % qMin<size_t>(64, input.size() - from);
            const Input run(input.begin() + long(from), input.begin() + long(from + count));
            input.insert(input.begin() + long(at), run.begin(), run.end());
            break;
        }
        }
    }
    if (input.size() > maxLength)
        input.resize(maxLength);
    return input;
}

} // namespace

int main(int argc, char** argv)
{
    long runs = 0;
    unsigned long seed = 1;
    size_t maxLength = 4096;
    QString saveFolder;
    std::vector<Input> corpus;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc)
            runs = std::strtol(argv[++i], nullptr, 10);
        else if (argument == "--seed" && i + 1 < argc)
            seed = std::strtoul(argv[++i], nullptr, 10);
        else if (argument == "--max-length" && i + 1 < argc)
            maxLength = size_t(std::strtoul(argv[++i], nullptr, 10));
        else if (argument == "--save" && i + 1 < argc)
            saveFolder = QString::fromLocal8Bit(argv[++i]);
        else {
            const std::vector<Input> read = readCorpus(QString::fromLocal8Bit(argv[i]));
            corpus.insert(corpus.end(), read.begin(), read.end());
        }
    }

    for (const Input& input : corpus)
        LLVMFuzzerTestOneInput(input.data(), input.size());
    std::printf("replayed %zu corpus inputs\n", corpus.size());

    std::mt19937 random(seed);
    for (long run = 0; run < runs; ++run) {
        const Input input = mutate(corpus, random, maxLength);
        if (!saveFolder.isEmpty()) {
            QFile out(QDir(saveFolder).filePath(QStringLiteral("input-%1").arg(run)));
            if (out.open(QIODevice::WriteOnly))
                out.write(reinterpret_cast<const char*>(input.data()), qint64(input.size()));
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("ran %ld generated inputs from seed %lu\n", runs, seed);
    return 0;
}
