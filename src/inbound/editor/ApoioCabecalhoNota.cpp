/*
 * Gives the header handlers of the invoice editor one way to search, store a choice, refuse an
 * input and switch controls. A search returns a variant that the storing helper takes as it is,
 * with null meaning nothing was chosen. Two kinds of rejection exist: one throws and ends the
 * caller's handler, the other warns, clears the field and returns.
 */
#include "inbound/editor/ApoioCabecalhoNota.h"

#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Verificacoes.h"
#include "framework/search/C_PesquisaGlobal.h"
#include "framework/search/C_PesquisaGlobal5.h"
#include "framework/widgets/FormControlHelpers.h"
#include "framework/search/PesquisaCampo.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "inbound/nota/ContraparteNota.h"
#include "inbound/nota/EstadoTelaNota.h"
#include "inbound/nota/FormatoSerie.h"
#include "inbound/nota/FreteNota.h"
#include "inbound/nota/ListaNotasEntrada.h"
#include "inbound/nota/LookupsCabecalhoNota.h"
#include "inbound/nota/ModeloDocumentoNota.h"
#include "inbound/nota/NumeroCampo.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace kavro::inbound {

QString textoCabecalho(const QVariant& v)
{
    return v.isNull() ? QString() : db::convert::toString(v);
}

// Enabling removes the widget's whole style sheet, so a style set elsewhere on the same widget is
// lost too.
void coloreCabecalho(QWidget* w, bool habilita)
{
    if (!w)
        return;
    w->setEnabled(habilita);
    w->setStyleSheet(habilita ? QString()
                              : QStringLiteral("background-color: %1;").arg(corDaTela(QStringLiteral("clMenu")).name()));
}

void abaVisivelCabecalho(QTabWidget* paginas, QWidget* aba, bool visivel)
{
    const int i = paginas->indexOf(aba);
    // indexOf gives -1 for a page that is not in this tab widget, and the call then changes
    // nothing.
    if (i >= 0)
        paginas->setTabVisible(i, visivel);
}

bool abaEstaVisivelCabecalho(const QTabWidget* paginas, QWidget* aba)
{
    const int i = paginas->indexOf(aba);
    // Tells whether the tab is offered to the user, not whether it is the current page.
    return i >= 0 && paginas->isTabVisible(i);
}

QVariant pesquisaGlobalCabecalho(const QString& sql, int coluna, bool wordSearch)
{
    framework::PesquisaCampo p;
    p.sql = sql;
    p.colunaResultado = coluna;
    p.wordSearch = wordSearch;
    return framework::abrePesquisa(p);
}

QVariant pesquisaGlobal5Cabecalho(const QString& sql, int coluna, int campoPadrao, int operadorPadrao,
                                  const std::function<void(db::Query&)>& vincula)
{
    framework::PesquisaCampo p;
    p.dialogo = framework::PesquisaCampo::Dialogo::Global5;
    p.sql = sql;
    p.colunaResultado = coluna;
    p.campoPadrao = campoPadrao;
    p.operadorPadrao = operadorPadrao;
    p.vincula = vincula;
    return framework::abrePesquisa(p);
}

bool gravaEscolhaCabecalho(db::Query& nota, const char* campo, const QVariant& escolhido)
{
    // Tested before edit(), so a cancelled search does not put the row into edit state.
    if (escolhido.isNull())
        return false;
    // A row already being edited or inserted is left in that state.
    if (!nota.editing())
        nota.edit();
    nota.fieldByName(QString::fromLatin1(campo)).setValue(escolhido);
    return true;
}

[[noreturn]] void recusaCabecalho(QWidget* foco, bool erro, const QString& texto)
{
    if (erro)
        ui::dialogs().error(texto);
    else
        ui::dialogs().warning(texto);
    // The focus is moved before the throw, since nothing after it runs. Callers can rely on the
    // code behind a refusal not being reached.
    if (foco)
        foco->setFocus();
    throw Abort();
}

// An empty warning means the closing is accepted and nothing is touched. Otherwise control returns
// to the caller, which must not assume the handler was aborted. The focus widget is required here,
// while recusaCabecalho accepts null.
void descartaFechamentoCabecalho(db::Query& nota, const char* campo, QWidget* foco, const QString& aviso)
{
    if (aviso.isEmpty())
        return;
    ui::dialogs().warning(aviso);
    nota.fieldByName(QString::fromLatin1(campo)).setValue(QVariant());
    foco->setFocus();
}

void travaDataCabecalho(QLineEdit* data, bool dataEntrada, const std::optional<bool>& trava)
{
    // Three cases: no value leaves the edit as it is, true warns and makes it read-only, false
    // makes it writable again without a message.
    if (!trava)
        return;
    if (*trava)
        ui::dialogs().warning(avisoDataComBoletim(dataEntrada));
    data->setReadOnly(*trava);
}

bool vazioCabecalho(const QVariant& v)
{
    // Text of spaces only counts as empty, but a numeric 0 does not, because it reads as "0".
    return v.isNull() || v.toString().trimmed().isEmpty();
}

} // namespace kavro::inbound
