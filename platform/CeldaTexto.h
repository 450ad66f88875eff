#pragma once
// A grid's cells of plain text drawn from a layout kept per text and width. The style lays out
// a cell's text anew on every paint (shaping, eliding, line breaking), the largest part of
// repainting a grid, and a grid of sale lines repaints its rows on every scan. Cells with
// anything else (a check box, an icon, wrapped or multi-line text, the focus frame) are drawn
// by the style as before.

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

class CeldaTexto : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &opcion,
               const QModelIndex &indice) const override;

private:
    // The text as shown in `ancho` pixels (elided if it does not fit), laid out in `fuente`.
    const QStaticText &texto(const QString &s, int ancho, Qt::TextElideMode corte,
                             const QFont &fuente) const;
    // A text whole, with its width; a cut one by the width and the mode it was cut to.
    struct Clave {
        QString texto;
        int ancho; // -1: the whole text
        int corte;
        bool operator==(const Clave &o) const {
            return ancho == o.ancho && corte == o.corte && texto == o.texto;
        }
    };
    friend size_t qHash(const Clave &c, size_t semilla) {
        return qHashMulti(semilla, c.texto, c.ancho, c.corte);
    }
    struct Texto {
        QStaticText t;
        qreal ancho;
    };
    const Texto &hecho(const Clave &c, const QString &mostrado) const;
    mutable QHash<Clave, Texto> textos_;
    mutable QFont fuente_;
    mutable int alto_ = 0; // a line's height in that font
};
