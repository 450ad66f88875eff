#pragma once
// The text of a PDF as pdftotext reads it.

#include <QProcess>
#include <QString>

inline QString TextoPdf(const QString &archivo) {
    QProcess p;
    p.start("pdftotext", {"-layout", archivo, "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext falló>");
    return QString::fromUtf8(p.readAllStandardOutput());
}
