#pragma once
// A grid's cells of plain text drawn from a layout kept per text and width. The style lays out
// a cell's text anew on every paint (shaping, eliding, line breaking), the largest part of
// repainting a grid, and a grid of sale lines repaints its rows on every scan. Cells with
// anything else (a check box, an icon, wrapped or multi-line text, the focus frame) are drawn
// by the style as before.

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QStaticText>
#include <QStyledItemDelegate>

class CeldaTexto : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &opcion,
               const QModelIndex &indice) const override;

private:
    struct Texto;
    // The text as shown in `ancho` pixels (elided if it does not fit), laid out in `fuente`.
    const Texto &texto(const QString &s, int ancho, Qt::TextElideMode corte,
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
        qreal ancho; // its advance, which the style aligns and cuts by
    };
    const Texto &hecho(const Clave &c, const QString &mostrado) const;
    mutable QHash<Clave, Texto> textos_;
    mutable QFont fuente_;
    mutable int alto_ = 0;         // a line's height in that font, as the style's layout gives it
    mutable qreal interlinea_ = 0; // the leading a static text puts above its first line
    // Whether the widget's style draws cells as Qt's common style does (Fusion, Windows), which
    // is what this draws; any other style draws every cell itself.
    bool comun(const QStyle *estilo) const;
    mutable QPointer<QStyle> estiloVisto_;
    mutable bool estiloComun_ = false;
};
