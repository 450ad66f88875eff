/*
 * Dresses and fits the program's screens: fonts, label colours, the logo, posters and link texts
 * from the link file, grid column widths, and the scaling of absolutely placed controls to the
 * monitor. Each screen gets one TMarco child, found again by object name, which keeps its link
 * lines and filters events for link clicks, button focus colours and the screen's own Show and
 * Resize. Each grid gets one AjusteGrilla child, which gathers refits into one queued call.
 * Aplicar is the entry for a dialog: it connects links, calls Vestir, optionally AjustaPantalla,
 * then loads posters and the link file. Every link target passes UrlPermitida before the
 * replaceable abridor opens it.
 */
#include "core/Marco.h"

#include "core/Ajustes.h"
#include "core/Ayuda.h"
#include "core/Dondesto.h"
#include "core/MDataModule.h"
#include "core/MyWeb.h"
#include "core/Rutas.h"
#include "core/Varios.h"
#include "platform/Dialogos.h"
#include "platform/Imagenes.h"
#include "platform/Ini.h"
#include "platform/Pantallas.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStringDecoder>
#include <QTableView>
#include <QToolButton>
#include <QWindow>

#include <cmath>

namespace Marco {

namespace {

// Opener used by AbrirEnlace. fijarAbridor replaces it, and an empty one restores this default,
// the desktop's URL handler.
Abridor abridor = [](const QUrl &u) { return QDesktopServices::openUrl(u); };

// Direct children only. Children whose object name starts with qt_ are skipped, which is the
// prefix Qt gives its own internal widgets, so the rules touch only the screen's controls.
QList<QWidget *> hijos(QWidget *w) {
    QList<QWidget *> r;
    for (QWidget *c : w->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!c->objectName().startsWith(QLatin1String("qt_")))
            r << c;
    return r;
}

// Exact type match: only a plain QFrame counts as a panel, not a subclass such as a QLabel or a
// grid.
bool esPanel(const QWidget *w) { return w->metaObject() == &QFrame::staticMetaObject; }
bool esGrupo(const QWidget *w) { return qobject_cast<const QGroupBox *>(w) != nullptr; }

// Every control keeps its own font, so a change reaches only the controls a rule names.
void fijarFuentes(QWidget *w, int nivel) {
    for (QWidget *c : hijos(w)) {
        QFont f = c->font();
        // Marking every property resolved stops the control from inheriting its parent's font, so
        // a later setFont on the form or on a group does not reach it.
        f.setResolveMask(QFont::AllPropertiesResolved);
        c->setFont(f);
        // The form is level 1 and the recursion enters only groups and plain frames up to level 3,
        // so controls at most three containers deep are pinned.
        if (nivel <= 2 && (esGrupo(c) || esPanel(c)))
            fijarFuentes(c, nivel + 1);
    }
}

void ponerFuente(QWidget *w, const QString &nombre) {
    // An empty setting leaves the control's font untouched.
    if (nombre.isEmpty())
        return;
    QFont f = w->font();
    f.setFamily(nombre);
    f.setResolveMask(QFont::AllPropertiesResolved);
    w->setFont(f);
    w->update();
}

void ponerEtiqueta(QLabel *l) {
    // Without a label font configured, neither the font nor the colour is changed.
    if (Ajustes::Actual().tienda.FuenteEtiquetas.isEmpty())
        return;
    ponerFuente(l, Ajustes::Actual().tienda.FuenteEtiquetas);
    // The catch below shows that Varios::Color can throw ErrorConversion on colour text it cannot
    // read.
    try {
        QColor c = Varios::Color(Ajustes::Actual().tienda.ColorEtiquetas);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, c);
        l->setPalette(p);
    } catch (const ErrorConversion &) {
        // an unreadable colour leaves the label's own
    }
}

void ponerWeb(TMyWeb *web) {
    // Points the web panel at the main data module's database, or at none when there is no module,
    // loads its address from there and places it at a fixed rectangle. Any exception is swallowed
    // so that a failing panel does not stop the screen from being dressed.
    try {
        web->DataBase = MainDataModule ? &MainDataModule->TendaroDB : nullptr;
        web->NavigateURLFromDB();
        web->setGeometry(623, 51, 384, 616);
    } catch (...) {
    }
}

// Every screen shows the same logo: it is decoded once while its file stays the same.
QPixmap logo() {
    // The cache is keyed by file size and modification time. A missing file empties it and resets
    // largo, so the file is reloaded when it appears again.
    static QPixmap p;
    static QDateTime cambio;
    static qint64 largo = -1;
    const QFileInfo f(Rutas::En(Rutas::Utilitarios(), QStringLiteral("Log1.bmp")));
    if (!f.exists()) {
        p = QPixmap();
        largo = -1;
        return p;
    }
    if (f.size() != largo || f.lastModified() != cambio) {
        // A failed load caches the null pixmap under the current size and time, so the same broken
        // file is not decoded again until it changes.
        if (!imagenes::cargar(p, f.filePath()))
            p = QPixmap();
        largo = f.size();
        cambio = f.lastModified();
    }
    return p;
}

void cargarLogo(QWidget *forma) {
    // Only a label named Image9 gets the logo, and a null logo leaves its current picture.
    if (auto *l = forma->findChild<QLabel *>(QStringLiteral("Image9"))) {
        const QPixmap p = logo();
        if (!p.isNull())
            l->setPixmap(p);
    }
}

// Where a control sits: directly on the form, inside a group box, or inside a plain panel. It
// narrows which rules apply.
enum class Donde { Forma, Grupo, Panel };

// Picks one rule by control type. Group boxes get the group font only outside groups, and panels
// get the panel font only when directly on the form. Web panels are set up unless they are inside
// a group. A line edit with an input mask takes the mask font instead of the edit font.
void aplicarRegla(QWidget *c, Donde donde) {
    if (auto *web = qobject_cast<TMyWeb *>(c)) {
        if (donde != Donde::Grupo)
            ponerWeb(web);
    } else if (auto *l = qobject_cast<QLabel *>(c)) {
        ponerEtiqueta(l);
    } else if (qobject_cast<QCheckBox *>(c)) {
        ponerFuente(c, Ajustes::Actual().tienda.FuenteChecks);
    } else if (qobject_cast<QPushButton *>(c) || qobject_cast<QToolButton *>(c)) {
        ponerFuente(c, Ajustes::Actual().tienda.FuenteBotones);
    } else if (auto *e = qobject_cast<QLineEdit *>(c)) {
        ponerFuente(c, e->inputMask().isEmpty() ? Ajustes::Actual().tienda.FuenteEdits
                                                : Ajustes::Actual().tienda.FuenteMascaras);
    } else if (qobject_cast<QComboBox *>(c)) {
        ponerFuente(c, Ajustes::Actual().tienda.FuenteCombos);
    } else if (qobject_cast<QAbstractItemView *>(c)) {
        ponerFuente(c, Ajustes::Actual().tienda.FuenteGrillas);
    } else if (esGrupo(c)) {
        if (donde != Donde::Grupo)
            ponerFuente(c, Ajustes::Actual().tienda.FuenteGrupos);
    } else if (esPanel(c)) {
        if (donde == Donde::Forma)
            ponerFuente(c, Ajustes::Actual().tienda.FuentePaneles);
    }
}

// Link lines by target: poster or link text -> line number of the link file (1-based).
int lineaDestino(const QString &nombre) {
    // For example, a click on Afiche3 or Texto3 opens the sixth line, LineasLink[5]. Names not
    // listed give 0, which clic takes as no link.
    if (nombre == QLatin1String("Afiche1") || nombre == QLatin1String("Texto1"))
        return 4;
    if (nombre == QLatin1String("Afiche2") || nombre == QLatin1String("Texto2"))
        return 7;
    if (nombre == QLatin1String("Afiche3") || nombre == QLatin1String("Texto3"))
        return 6;
    if (nombre == QLatin1String("Afiche4"))
        return 8;
    return 0;
}

// Ayuda1 to Ayuda3 and Lbl_Ayuda1 to Lbl_Ayuda3 map to 1 to 3; any other name gives 0.
int enlaceAyuda(const QString &nombre) {
    for (int i = 1; i <= 3; ++i)
        if (nombre == QStringLiteral("Ayuda%1").arg(i) ||
            nombre == QStringLiteral("Lbl_Ayuda%1").arg(i))
            return i;
    return 0;
}

// Help link i from the shop settings. Other values give an empty target, which UrlPermitida
// refuses.
QString enlaceAyudaN(int i) {
    return i == 1   ? Ajustes::Actual().tienda.EnlaceAyuda1
           : i == 2 ? Ajustes::Actual().tienda.EnlaceAyuda2
           : i == 3 ? Ajustes::Actual().tienda.EnlaceAyuda3
                    : QString();
}

// The frame's per-screen state and handlers: the link lines, clicks on posters, link texts
// and help links, and the caption recolouring of buttons.
class TMarco : public QObject {
public:
    // Parented to the screen so it goes with it. The object name is how marcoDe and LineasLink
    // find it again.
    explicit TMarco(QWidget *forma) : QObject(forma) {
        setObjectName(QStringLiteral("MarcoPantalla"));
    }
    // Up to eight lines of the link file, filled by Aplicar. clic uses line n only when n is
    // within the list.
    QStringList LineasLink;

    // Only labels that map to a link line or a help link get the filter and the hand cursor.
    void conectarEnlaces(QWidget *forma) {
        for (QLabel *l : forma->findChildren<QLabel *>())
            if (lineaDestino(l->objectName()) || enlaceAyuda(l->objectName())) {
                l->installEventFilter(this);
                l->setCursor(Qt::PointingHandCursor);
            }
    }
    // Push and tool buttons get the filter that turns their caption blue while they hold the
    // focus.
    void conectarBotones(QWidget *forma) {
        for (QAbstractButton *b : forma->findChildren<QAbstractButton *>())
            if (qobject_cast<QPushButton *>(b) || qobject_cast<QToolButton *>(b))
                b->installEventFilter(this);
    }

    // Only the first screen passed is watched; later calls on the same marco do nothing.
    void vigilarTamano(QWidget *forma) {
        if (!forma_) {
            forma_ = forma;
            forma->installEventFilter(this);
        }
    }

    // Every branch returns false, so the watched object still receives each event.
    bool eventFilter(QObject *o, QEvent *e) override {
        if (o == forma_) {
            // The screen is placed again when shown (the window manager's title bar is known
            // by then), and its controls follow every change of its size.
            if (e->type() == QEvent::Show && forma_->property(PropAjusta).toBool())
                AjustaPantalla(forma_);
            else if (e->type() == QEvent::Resize)
                EncajarContenido(forma_);
            return false;
        }
        switch (e->type()) {
        case QEvent::MouseButtonRelease:
            // A left-button release on a filtered label or button goes to clic, which ignores
            // names that map to no link.
            if (static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
                clic(o->objectName());
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // On focus the caption turns blue. On leaving it takes the application palette's
            // window-text colour, not whatever colour the button had before.
            if (auto *b = qobject_cast<QAbstractButton *>(o)) {
                QPalette p = b->palette();
                p.setColor(QPalette::ButtonText,
                           e->type() == QEvent::FocusIn
                               ? QColor(Qt::blue)
                               : QApplication::palette().color(QPalette::WindowText));
                b->setPalette(p);
            }
            break;
        default:
            break;
        }
        return false;
    }

    // Dynamic property that AjustaPantalla sets on the screen. Only screens that carry it are
    // placed again on each Show.
    static constexpr const char *PropAjusta = "marcoAjusta";

private:
    QWidget *forma_ = nullptr;
    void clic(const QString &nombre) {
        // Example: clicking Afiche4 gives n = 8 and opens LineasLink[7], but only when the link
        // file had eight lines.
        if (int n = lineaDestino(nombre)) {
            if (n <= LineasLink.size())
                AbrirEnlace(LineasLink[n - 1]);
        } else if (int i = enlaceAyuda(nombre)) {
            AbrirEnlace(enlaceAyudaN(i));
        }
    }
};

// One TMarco per screen, created on first need and reused afterwards, so the link lines and the
// watched screen survive repeated calls.
TMarco *marcoDe(QWidget *forma) {
    auto *m = forma->findChild<TMarco *>(QStringLiteral("MarcoPantalla"),
                                         Qt::FindDirectChildrenOnly);
    return m ? m : new TMarco(forma);
}

// Decodes as UTF-8 and falls back to Latin-1 for the whole buffer when any sequence is invalid.
// Latin-1 decoding cannot fail.
QString decodificar(const QByteArray &datos) {
    // Link files written on older tills are often Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString s = utf8(datos);
    if (!utf8.hasError())
        return s;
    return QString::fromLatin1(datos);
}

void ponerTexto(QWidget *forma, const char *nombre, const QString &texto) {
    // A missing label is skipped silently, so a screen may lack any of the named controls.
    if (auto *l = forma->findChild<QLabel *>(QLatin1String(nombre)))
        l->setText(texto);
}
void ponerHint(QWidget *forma, const QString &nombre, const QString &texto) {
    if (auto *w = forma->findChild<QWidget *>(nombre))
        w->setToolTip(texto);
}

// Keeps a grid's columns fitted to their text while its rows or its width change. Refits are
// gathered into one after the current event, so a grid filled cell by cell is measured once.
// Each cell's width is kept while the model says it did not change: a scan that adds or changes
// one line measures that line only, and the widths are what measuring every row again gives.
class AjusteGrilla : public QObject {
public:
    // Watches the grid and its header for font, style and locale changes, and the viewport for
    // resizes and showing. A change of sort indicator drops only the title measures and asks for a
    // refit.
    explicit AjusteGrilla(QTableView *g) : QObject(g), g_(g) {
        setObjectName(QStringLiteral("AjusteGrilla"));
        g->installEventFilter(this);
        g->viewport()->installEventFilter(this);
        g->horizontalHeader()->installEventFilter(this);
        connect(g->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this] {
            titulos_.clear();
            pedir();
        });
        enlazar();
    }
    // Lowest width per column, set by AjustarColumnas. Columns beyond its size have no minimum.
    QVector<int> minimos;

    // Each shown column takes the larger of its title and contents measure, raised to its minimum.
    // Room left in the viewport then goes to the widest column, unless the header stretches its
    // last section. Example: widths 80, 120 and 60 in a 300-pixel viewport leave 40, so the middle
    // column becomes 160.
    void ajustar() {
        pendiente_ = false;
        enlazar();
        if (!g_->model())
            return;
        QHeaderView *h = g_->horizontalHeader();
        const int n = g_->model()->columnCount(g_->rootIndex());
        // Must run before the cell measures, because it also resets the per-cell cache when rows,
        // columns or delegates changed.
        const bool porCelda = medibleCelda();
        QVector<int> ancho(n, 0);
        int total = 0, mayor = -1;
        for (int i = 0; i < n; ++i) {
            if (g_->isColumnHidden(i))
                continue;
            // QTableView hides the measure; the view's own is the same call.
            int a = qMax(titulo(i),
                         porCelda ? anchoColumna(i)
                                  : static_cast<QAbstractItemView *>(g_)->sizeHintForColumn(i));
            if (i < minimos.size())
                a = qMax(a, minimos[i]);
            ancho[i] = a;
            total += a;
            // On ties the first widest column keeps the extra room.
            if (mayor < 0 || a > ancho[mayor])
                mayor = i;
        }
        const int libre = g_->viewport()->width() - total;
        if (libre > 0 && mayor >= 0 && !h->stretchLastSection())
            ancho[mayor] += libre;
        for (int i = 0; i < n; ++i)
            if (!g_->isColumnHidden(i))
                h->resizeSection(i, ancho[i]);
    }

    bool eventFilter(QObject *o, QEvent *e) override {
        // On the grid and its header, only changes that alter every measure forget the caches. On
        // the viewport, a resize or show asks for a refit with the caches kept, since only the
        // free room changed.
        if (o == g_ || o == g_->horizontalHeader()) {
            // What every cell's and title's measure depends on.
            if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange ||
                e->type() == QEvent::LocaleChange) {
                olvidar();
                pedir();
            }
        } else if (e->type() == QEvent::Resize || e->type() == QEvent::Show) {
            enlazar();
            pedir();
        }
        return false;
    }

private:
    // The view's own measure of a column (QTableView::sizeHintForColumn) is the widest of its
    // shown rows' cells, plus the grid line; cell by cell it is the same while every shown row
    // is measured (no more rows than the view's precision) and no cell has a span or an
    // editor of its own, which change how the view measures it. Otherwise the view measures.
    bool medibleCelda() {
        const QModelIndex raiz = g_->rootIndex();
        const int filas = g_->model()->rowCount(raiz);
        const int precision = g_->horizontalHeader()->resizeContentsPrecision();
        // Example: with a precision of 1000 and 1500 rows, the view would sample rows, so
        // cell-by-cell results would differ and the view measures instead.
        if (precision >= 0 && filas > precision)
            return false;
        g_->ensurePolished();
        const int n = g_->model()->columnCount(raiz);
        QVector<const QAbstractItemDelegate *> delegados(n);
        for (int i = 0; i < n; ++i)
            delegados[i] =
                g_->itemDelegateForColumn(i) ? g_->itemDelegateForColumn(i) : g_->itemDelegate();
        // A change of delegates, row count or column count discards every cached width, and all
        // cells become -1, unmeasured.
        if (delegados != delegados_ || int(anchos_.size()) != filas ||
            (filas > 0 && anchos_[0].size() != n)) {
            delegados_ = delegados;
            anchos_.assign(filas, QVector<int>(n, -1));
        }
        // Once a spanned or edited cell has been met, every later call leaves the measuring to the
        // view until olvidar clears the flag.
        return !otraMedida_;
    }
    int anchoColumna(int i) {
        const QModelIndex raiz = g_->rootIndex();
        QHeaderView *v = g_->verticalHeader();
        int hint = 0;
        // Hidden rows are skipped, as in the view's own measure. Unmeasured cells are measured
        // once and then kept.
        for (int r = 0; r < int(anchos_.size()); ++r) {
            if (v->isSectionHidden(r))
                continue;
            int &a = anchos_[r][i];
            if (a < 0) {
                const QModelIndex x = g_->model()->index(r, i, raiz);
                // A span or an open editor sets otraMedida_, so this column's result, and every
                // later one, comes from the view.
                if (g_->rowSpan(r, i) != 1 || g_->columnSpan(r, i) != 1 ||
                    g_->isPersistentEditorOpen(x))
                    otraMedida_ = true;
                a = g_->sizeHintForIndex(x).width();
            }
            hint = qMax(hint, a);
        }
        if (otraMedida_)
            return static_cast<QAbstractItemView *>(g_)->sizeHintForColumn(i);
        // One extra pixel for the grid line when lines are shown; for example, a widest cell of 57
        // gives 58.
        return g_->showGrid() ? hint + 1 : hint;
    }
    // A column title's measure, kept while the titles, the header's font and its bounds stay.
    int titulo(int i) {
        QHeaderView *h = g_->horizontalHeader();
        const int n = g_->model()->columnCount(g_->rootIndex());
        // A change in the column count or in the header's section-size bounds resets all title
        // measures to -1.
        if (titulos_.size() != n ||
            limites_ != qMakePair(h->minimumSectionSize(), h->maximumSectionSize())) {
            titulos_.fill(-1, n);
            limites_ = qMakePair(h->minimumSectionSize(), h->maximumSectionSize());
        }
        if (titulos_[i] < 0)
            titulos_[i] = h->sectionSizeHint(i);
        return titulos_[i];
    }
    // Drops every cached measure, so the next refit measures everything afresh.
    void olvidar() {
        anchos_.clear();
        titulos_.clear();
        otraMedida_ = false;
    }
    bool deLaRaiz(const QModelIndex &padre) const { return padre == g_->rootIndex(); }
    // Rewires only when the grid's model has changed. Disconnecting the old model first keeps its
    // signals from touching caches built for the new one.
    void enlazar() {
        QAbstractItemModel *m = g_->model();
        if (m == modelo_)
            return;
        if (modelo_)
            disconnect(modelo_, nullptr, this, nullptr);
        modelo_ = m;
        olvidar();
        if (!m)
            return;
        // Changes that move or reshape rows or columns forget everything.
        auto todo = [this] {
            olvidar();
            pedir();
        };
        connect(m, &QAbstractItemModel::modelReset, this, todo);
        connect(m, &QAbstractItemModel::layoutChanged, this, todo);
        connect(m, &QAbstractItemModel::rowsMoved, this, todo);
        connect(m, &QAbstractItemModel::columnsInserted, this, todo);
        connect(m, &QAbstractItemModel::columnsRemoved, this, todo);
        connect(m, &QAbstractItemModel::columnsMoved, this, todo);
        connect(m, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &padre, int primera, int ultima) {
                    // Root rows inserted inside the cache or at its end are spliced in as
                    // unmeasured, shifting the rest. Example: inserting rows 3 to 4 into 10 cached
                    // rows leaves 12, with rows 3 and 4 at -1. Any other insertion forgets
                    // everything.
                    if (deLaRaiz(padre) && !anchos_.empty() && primera <= int(anchos_.size()))
                        anchos_.insert(anchos_.begin() + primera, ultima - primera + 1,
                                       QVector<int>(anchos_[0].size(), -1));
                    else
                        olvidar();
                    pedir();
                });
        connect(m, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &padre, int primera, int ultima) {
                    // Root rows removed are erased from the cache when all of them were cached;
                    // otherwise everything is forgotten.
                    if (deLaRaiz(padre) && ultima < int(anchos_.size()))
                        anchos_.erase(anchos_.begin() + primera, anchos_.begin() + ultima + 1);
                    else
                        olvidar();
                    pedir();
                });
        connect(m, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &a, const QModelIndex &b) {
                    // Only the changed cells of cached root rows are marked for re-measuring, so
                    // one edited line costs one measure.
                    if (a.isValid() && b.isValid() && deLaRaiz(a.parent()) &&
                        b.row() < int(anchos_.size())) {
                        for (int r = a.row(); r <= b.row(); ++r)
                            for (int c = a.column(); c <= b.column() && c < anchos_[r].size(); ++c)
                                anchos_[r][c] = -1;
                    } else {
                        olvidar();
                    }
                    pedir();
                });
        connect(m, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o) {
            // A change of horizontal titles drops the title measures; vertical ones only ask for a
            // refit.
            if (o == Qt::Horizontal)
                titulos_.clear();
            pedir();
        });
    }
    void pedir() {
        // pendiente_ folds every request made before the queued call runs into a single ajustar,
        // which clears the flag first.
        if (pendiente_)
            return;
        pendiente_ = true;
        // Queued so it runs after the current event, once the model's changes are complete.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // A hidden grid is measured when it shows (its viewport's Show asks again).
                if (g_->isVisible())
                    ajustar();
                else
                    pendiente_ = false;
            },
            Qt::QueuedConnection);
    }
    QTableView *g_;
    // QPointer, so a model destroyed before the grid reads as null and enlazar does not disconnect
    // from a dangling pointer.
    QPointer<QAbstractItemModel> modelo_;
    bool pendiente_ = false;
    // Each root row's cell widths by column, -1 while not measured; empty: none kept.
    std::vector<QVector<int>> anchos_;
    QVector<const QAbstractItemDelegate *> delegados_;
    QVector<int> titulos_; // each column title's measure, -1 while not measured
    QPair<int, int> limites_;
    bool otraMedida_ = false; // a cell the view measures its own way: it measures the grid
};

// One fitter per grid, found by object name, so repeated calls keep its caches and minimums.
AjusteGrilla *ajusteDe(QTableView *g) {
    auto *a = g->findChild<AjusteGrilla *>(QStringLiteral("AjusteGrilla"),
                                           Qt::FindDirectChildrenOnly);
    return a ? a : new AjusteGrilla(g);
}

void vigilarGrillas(QWidget *forma) {
    // Every table view on the form, at any depth, gets its fitter.
    for (QTableView *g : forma->findChildren<QTableView *>())
        ajusteDe(g);
}

// Sets the keyboard-focus mark on a window whenever one of its controls takes the focus.
class FocoVisible : public QObject {
public:
    // Returns false so the focus event still reaches its control. The attribute is set once per
    // window, and the update repaints so the focus mark shows at once.
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::FocusIn && o->isWidgetType()) {
            auto *w = static_cast<QWidget *>(o);
            QWidget *ventana = w->window();
            if (!ventana->testAttribute(Qt::WA_KeyboardFocusChange)) {
                ventana->setAttribute(Qt::WA_KeyboardFocusChange);
                ventana->update();
            }
        }
        return false;
    }
};

// Design places of absolutely placed controls, kept from the first time they had to shrink.
const char *const PropDiseno = "marcoDiseno";
// Set on a form while its controls are shrunk, so that growing back to full size restores their
// design places.
const char *const PropEscalada = "marcoEscalada";

// Exact types only, so subclasses such as grids and labels are placed but never entered.
bool esContenedor(const QWidget *w) {
    const QMetaObject *m = w->metaObject();
    return m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject ||
           m == &QGroupBox::staticMetaObject;
}

// Skips children that are windows of their own, since they are not placed inside the form.
QList<QWidget *> colocados(QWidget *w) {
    QList<QWidget *> r;
    for (QWidget *c : hijos(w))
        if (!c->isWindow())
            r << c;
    return r;
}

// Stores each control's geometry only the first time, so the design place is kept even after
// scaling has moved the control. Containers without a layout are entered.
void recordarDiseno(QWidget *w) {
    for (QWidget *c : colocados(w)) {
        if (!c->property(PropDiseno).isValid())
            c->setProperty(PropDiseno, c->geometry());
        if (!c->layout() && esContenedor(c))
            recordarDiseno(c);
    }
}

QRect diseno(const QWidget *c) {
    QVariant v = c->property(PropDiseno);
    return v.isValid() ? v.toRect() : c->geometry();
}

// Scales edges, not sizes, so neighbouring controls stay touching. Example: x 10 with width 15 at
// kx 0.5 goes to x 5 and right edge lround(12.5) = 13, so the width becomes 8.
void escalar(QWidget *w, double kx, double ky) {
    for (QWidget *c : colocados(w)) {
        const QRect d = diseno(c);
        const int x = int(std::lround(d.x() * kx)), y = int(std::lround(d.y() * ky));
        c->setGeometry(x, y, int(std::lround((d.x() + d.width()) * kx)) - x,
                       int(std::lround((d.y() + d.height()) * ky)) - y);
        if (!c->layout() && esContenedor(c))
            escalar(c, kx, ky);
    }
}

} // namespace

// The screen keeps its design size when it fits together with the frame, or when no available area
// is known. Otherwise it takes the whole area less the frame and is marked maximized. Example:
// 1024x768 with margins 4, 30, 4, 4 needs 1032x802; on a 1366x728 area it gets 1358x694,
// maximized.
Encaje Encajar(const QSize &diseno, const QRect &disponible, const QMargins &decoracion) {
    const QSize borde(decoracion.left() + decoracion.right(),
                      decoracion.top() + decoracion.bottom());
    if (disponible.isEmpty() || (diseno.width() + borde.width() <= disponible.width() &&
                                 diseno.height() + borde.height() <= disponible.height()))
        return {diseno, false};
    return {disponible.size() - borde, true};
}

QMargins Decoracion() {
    // Uses the frame margins of the first visible top-level window that reports any. The offscreen
    // and minimal platforms draw no frame.
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && !w->frameMargins().isNull())
            return w->frameMargins();
    const QString plataforma = QGuiApplication::platformName();
    if (plataforma == QLatin1String("offscreen") || plataforma == QLatin1String("minimal"))
        return {};
    // Until a window shows the real ones: an ordinary title bar and borders.
    return {4, 30, 4, 4};
}

void AjustaPantalla(QWidget *forma) {
    // Uses the screen's own monitor, or else the primary one. With neither, the empty area keeps
    // the design size.
    QScreen *pantalla = forma->screen() ? forma->screen() : QGuiApplication::primaryScreen();
    AjustaPantalla(forma, pantalla ? pantalla->availableGeometry() : QRect(), Decoracion());
}

void AjustaPantalla(QWidget *forma, const QRect &disponible, const QMargins &decoracion) {
    // Marks the screen so TMarco places it again on each Show, when the real frame margins are
    // known, and watches its resizes to rescale its controls.
    TMarco *marco = marcoDe(forma);
    marco->vigilarTamano(forma);
    forma->setProperty(TMarco::PropAjusta, true);
    const Encaje e = Encajar(QSize(1024, 768), disponible, decoracion);
    forma->resize(e.cliente);
    const Qt::WindowStates estado = forma->windowState();
    // Only the maximized bit changes; every other window state is kept.
    forma->setWindowState(e.maximizada ? estado | Qt::WindowMaximized
                                       : estado & ~Qt::WindowMaximized);
    EncajarContenido(forma);
}

void EncajarContenido(QWidget *forma) {
    if (forma->layout())
        return; // a layout fits its controls itself
    const bool escalada = forma->property(PropEscalada).toBool();
    QRect todo;
    for (QWidget *c : colocados(forma))
        todo |= diseno(c);
    if (todo.isEmpty())
        return;
    // Scales by the form's size against the bounding box of the design places, never beyond
    // design, because kx and ky are capped at 1. Example: a design reaching x 1000 on an 800-wide
    // form gives kx 0.8.
    const double kx = qMin(1.0, double(forma->width()) / (todo.x() + todo.width()));
    const double ky = qMin(1.0, double(forma->height()) / (todo.y() + todo.height()));
    // At full size with nothing shrunk before, there is nothing to do. If the form was shrunk
    // before, this pass puts every control back at its design place.
    if (kx >= 1.0 && ky >= 1.0 && !escalada)
        return;
    // Design places are recorded before the first scaling, so every pass scales from the design
    // and never from an already shrunk place.
    recordarDiseno(forma);
    escalar(forma, kx, ky);
    forma->setProperty(PropEscalada, kx < 1.0 || ky < 1.0);
}

void AjustarColumnas(QTableView *grilla, const QVector<int> &minimos) {
    // Sets the minimums and refits at once rather than waiting for a queued request; ajustar also
    // clears any pending one.
    AjusteGrilla *a = ajusteDe(grilla);
    a->minimos = minimos;
    a->ajustar();
}

void MostrarFoco() {
    // One application-wide filter for the whole run, installed only once an application exists.
    static FocoVisible *foco = nullptr;
    if (!foco && qApp) {
        foco = new FocoVisible;
        qApp->installEventFilter(foco);
    }
}

void Vestir(QWidget *forma) {
    // Calling again finds the existing TMarco and grid fitters instead of adding new ones.
    MostrarFoco();
    marcoDe(forma)->conectarBotones(forma);
    CambiaFont(forma);
    vigilarGrillas(forma);
}

void CambiaFont(QWidget *forma) {
    // fijarFuentes first pins every control's own font, so the form font set next reaches only the
    // form itself. Each direct child, and each child of a group or panel, then gets its rule. The
    // logo label gets the logo instead of a rule.
    fijarFuentes(forma, 1);
    ponerFuente(forma, Ajustes::Actual().tienda.FuenteFormularios);
    for (QWidget *c : hijos(forma)) {
        if (c->objectName() == QLatin1String("Image9") && qobject_cast<QLabel *>(c)) {
            cargarLogo(forma);
            continue;
        }
        aplicarRegla(c, Donde::Forma);
        if (esGrupo(c)) {
            for (QWidget *g : hijos(c))
                aplicarRegla(g, Donde::Grupo);
        } else if (esPanel(c)) {
            for (QWidget *g : hijos(c))
                aplicarRegla(g, Donde::Panel);
        }
    }
}

QString CarpetaAfiches() {
    // The promotion folder is used only when all five poster files are in it. If any is missing,
    // every poster comes from the local folder.
    for (int i = 1; i <= 5; ++i)
        if (!QFileInfo::exists(
                Rutas::En(Rutas::CarpetaPromocion(), QStringLiteral("Afiche%1.bmp").arg(i))))
            return Rutas::CarpetaLocales();
    return Rutas::CarpetaPromocion();
}

QString ArchivoLink() {
    // The promotion folder's link file is used when present; otherwise the local one, whether it
    // exists or not.
    QString promo = Rutas::En(Rutas::CarpetaPromocion(), QStringLiteral("Link.txt"));
    return QFileInfo::exists(promo)
               ? promo
               : Rutas::En(Rutas::CarpetaLocales(), QStringLiteral("Link.txt"));
}

QStringList LineasLink(const QWidget *pantalla) {
    // Empty when the screen has no TMarco yet; this does not create one.
    auto *m = pantalla->findChild<TMarco *>(QStringLiteral("MarcoPantalla"),
                                            Qt::FindDirectChildrenOnly);
    return m ? m->LineasLink : QStringList();
}

void RecolorearBotones(QWidget *forma) { marcoDe(forma)->conectarBotones(forma); }

bool Aplicar(QDialog *pantalla, bool ajustarTamano) {
    // Returns false only when the link file cannot be opened, after showing an error. By then
    // fonts, sizing and posters are done, but texts, hints, title and logo are not.
    TMarco *marco = marcoDe(pantalla);
    marco->conectarEnlaces(pantalla);
    Vestir(pantalla);
    if (ajustarTamano)
        AjustaPantalla(pantalla);

    // Posters: a broken picture ends the loading; the screen goes on.
    const QString carpeta = CarpetaAfiches();
    // A missing label is skipped, but a failed load also stops every later poster.
    for (int i = 1; i <= 5; ++i) {
        auto *a = pantalla->findChild<QLabel *>(QStringLiteral("Afiche%1").arg(i));
        if (!a)
            continue;
        QPixmap p;
        if (!imagenes::cargar(p, Rutas::En(carpeta, QStringLiteral("Afiche%1.bmp").arg(i))))
            break;
        a->setPixmap(p);
    }

    QFile f(ArchivoLink());
    if (!f.open(QIODevice::ReadOnly)) {
        Dialogos::Error(QStringLiteral("No se puede abrir el archivo ") + f.fileName());
        return false;
    }
    // Splits on newlines, then drops a trailing empty line and each carriage return, so CRLF and
    // LF files read the same. Example: "a\r\nb\r\n" gives a and b.
    QStringList lineas = decodificar(f.readAll()).split(QLatin1Char('\n'));
    if (!lineas.isEmpty() && lineas.last().isEmpty())
        lineas.removeLast();
    for (QString &l : lineas)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    marco->LineasLink = lineas.mid(0, 8);
    // A line past the end of the file reads as empty.
    auto linea = [&](int n) {
        return n <= marco->LineasLink.size() ? marco->LineasLink[n - 1] : QString();
    };
    ponerTexto(pantalla, "Texto1", linea(1));
    ponerTexto(pantalla, "Texto2", linea(2));
    ponerTexto(pantalla, "Texto3", linea(3));
    ponerHint(pantalla, QStringLiteral("Afiche1"), linea(4));
    ponerHint(pantalla, QStringLiteral("Texto1"), linea(4));
    ponerHint(pantalla, QStringLiteral("Afiche2"), linea(5));
    ponerHint(pantalla, QStringLiteral("Afiche3"), linea(6));
    ponerHint(pantalla, QStringLiteral("Texto3"), linea(6));
    ponerHint(pantalla, QStringLiteral("Texto2"), linea(7));
    ponerHint(pantalla, QStringLiteral("Afiche4"), linea(8));
    for (int i = 1; i <= 3; ++i) {
        ponerHint(pantalla, QStringLiteral("Ayuda%1").arg(i), enlaceAyudaN(i));
        ponerHint(pantalla, QStringLiteral("Lbl_Ayuda%1").arg(i), enlaceAyudaN(i));
    }
    // The first help label's text is replaced by the credit from the configuration file.
    ponerTexto(pantalla, "Lbl_Ayuda1", CreditoAyuda());

    pantalla->setWindowTitle(Ajustes::Actual().equipo.TituloVentana);
    cargarLogo(pantalla);
    return true;
}

QUrl UrlPermitida(const QString &destino) {
    // Accepts only mailto with a path, or http and https with a host; anything else gives an empty
    // URL. Text that is not a strict URL with a scheme is retried as user input, so a bare host
    // name gets a scheme added.
    const QString t = destino.trimmed();
    if (t.isEmpty())
        return {};
    QUrl u(t, QUrl::StrictMode);
    if (!u.isValid() || u.scheme().isEmpty())
        u = QUrl::fromUserInput(t);
    if (!u.isValid())
        return {};
    const QString esquema = u.scheme().toLower();
    if (esquema == QLatin1String("mailto"))
        return u.path().isEmpty() ? QUrl() : u;
    if ((esquema == QLatin1String("http") || esquema == QLatin1String("https")) &&
        !u.host().isEmpty())
        return u;
    return {};
}

bool AbrirEnlace(const QString &destino) {
    // Returns false without opening anything when the target is refused; otherwise it returns what
    // the opener returns.
    QUrl u = UrlPermitida(destino);
    if (u.isEmpty())
        return false;
    return abridor(u);
}

void fijarAbridor(Abridor a) {
    abridor =
        a ? std::move(a) : Abridor([](const QUrl &u) { return QDesktopServices::openUrl(u); });
}

int MostrarOcultando(QDialog *llamador, QDialog *pantalla) {
    // Returns the screen's modal result. The caller is held by QPointer, so if it is destroyed
    // during the modal run it is not touched afterwards.
    QPointer<QDialog> l(llamador);
    // Hiding a window moves its focus on; the caller comes back where the operator left it.
    QPointer<QWidget> foco = llamador ? llamador->focusWidget() : nullptr;
    // QDialog::hide() would end the caller's own modal loop; only its window is hidden.
    if (l)
        l->QWidget::setVisible(false);
    int r = Pantallas::MostrarModal(pantalla);
    if (l) {
        l->QWidget::setVisible(true);
        if (foco)
            foco->setFocus();
    }
    return r;
}

void AyudaClick(QDialog *pantalla, int codigo) {
    // Records which screen asked for help, then shows the help screen in place of the caller.
    Dondesto::PantallaActual = codigo;
    MostrarOcultando(pantalla, TAyuda::Instancia());
}

QString EnlaceWebDefecto() {
    // Read from the configuration file on every call; nothing is cached.
    return ArchivoIni(Rutas::ConfigIni()).leer(QStringLiteral("Instalacion"),
                                               QStringLiteral("EnlaceWeb"));
}

QString CreditoAyuda() {
    // Read from the Instalacion section of the configuration file on every call.
    return ArchivoIni(Rutas::ConfigIni())
        .leer(QStringLiteral("Instalacion"), QStringLiteral("Creditos"),
              QStringLiteral("Morvanta"));
}

} // namespace Marco
