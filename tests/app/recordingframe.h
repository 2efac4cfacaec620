#ifndef VERDALO_TESTS_RECORDINGFRAME_H
#define VERDALO_TESTS_RECORDINGFRAME_H

#include "common/baseframe.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

// A centre frame that writes each call the main window makes on it into a
// journal shared by all frames of a test ("leave:1", "start:2",
// "prepare:2 focus=1 all=0", "load:0", "default:3", "save:1"), and fills the buffer with a pattern of its
// own on each tick.
class RecordingFrame : public BaseFrame
{
public:
    RecordingFrame(int index, QStringList* journal, QWidget* parent)
        : BaseFrame(nullptr, parent)
        , index(index)
        , journal(journal)
    {
    }

    // Start code and bytes written on each tick, and what is answered.
    int startCodeToWrite = 0;
    QByteArray pattern;
    int result = 0;

    int fills = 0;
    bool bufferWasClean = false;
    QVariantList lastArguments; // startDmx, endDmx, frameSize, reducedFrame

    int fillBuffer(int* startCode, unsigned char* buffer, int startDmx, int endDmx, int frameSize,
                   bool reducedFrame) override
    {
        ++fills;
        const QByteArray given(reinterpret_cast<const char*>(buffer), 512);
        bufferWasClean = *startCode == 0 && given == QByteArray(512, 0);
        lastArguments = {startDmx, endDmx, frameSize, reducedFrame};
        *startCode = startCodeToWrite;
        for (int i = 0; i < pattern.size(); ++i)
            buffer[i] = static_cast<unsigned char>(pattern.at(i));
        return result;
    }

    QString startMessage() override
    {
        journal->append(QStringLiteral("start:%1").arg(index));
        return QStringLiteral("Start %1").arg(index);
    }

    void prepareFrame(bool takeFocus, bool is_allSupplies) override
    {
        journal->append(QStringLiteral("prepare:%1 focus=%2 all=%3").arg(index).arg(takeFocus).arg(is_allSupplies));
    }

    void leaveFrame() override { journal->append(QStringLiteral("leave:%1").arg(index)); }
    void loadLastSettings() override { journal->append(QStringLiteral("load:%1").arg(index)); }
    void loadDefaultSettings() override { journal->append(QStringLiteral("default:%1").arg(index)); }
    void saveLastSettings() override { journal->append(QStringLiteral("save:%1").arg(index)); }

private:
    int index;
    QStringList* journal;
};

#endif
