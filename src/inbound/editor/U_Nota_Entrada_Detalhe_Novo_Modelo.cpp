// The invoice header's document model: its search and exit with the Transporte and Energia tabs, the
// access key with its check panel, and the series. The rules are in ModeloDocumentoNota and
// FormatoSerie; these handlers read the controls, call them and show the result.
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"

#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Verificacoes.h"
#include "framework/search/C_PesquisaGlobal.h"
#include "framework/search/C_PesquisaGlobal5.h"
#include "framework/widgets/FormControlHelpers.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "inbound/editor/ApoioCabecalhoNota.h"
#include "inbound/editor/EstadoEditorNotaDetalhe.h"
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

// ---- document model, access key and series ----

void TF_Nota_Entrada_Detalhe_Novo::B_ModeloDocumentoClick(QObject* /*Sender*/)
{
    // The same pattern serves the other searches of the header: focus the code field, search,
    // write the choice, then run the field's exit handler, so a searched code passes the same
    // checks as a typed one.
    DBEdtModeloDocumento->setFocus();
    const QVariant escolhido = pesquisaGlobalCabecalho(
        QStringLiteral("Select /*PRG #1498*/ Codigo \"Código\", Descricao \"Descrição\" from kavro_fis.modelo_documento_efd \n"
                       "Where Descricao Like :WordSearch "),
        1, true);
    // A null result means nothing was chosen. Returning here keeps a cancelled search from putting
    // the record into edit mode.
    if (escolhido.isNull())
        return;
    if (!MainTable->editing())
        MainTable->edit();
    MainTable->fieldByName(QStringLiteral("CODIGO_MODELO_DOCUMENTO")).setValue(textoCabecalho(escolhido));
    DBEdtModeloDocumentoExit(DBEdtModeloDocumento);
}

// Validates the model code and brings everything that depends on it into line: description, id,
// Energia and Transporte tabs, carrier and access key panel. An unknown code clears the
// description and id, returns the focus and aborts, so the code after it, here and in the search
// handler, does not run. v_codigo_modelo_documento_old then still holds the last accepted model.
void TF_Nota_Entrada_Detalhe_Novo::DBEdtModeloDocumentoExit(QObject* /*Sender*/)
{
    if (!MainTable || !MainTable->active())
        return;
    db::Query& nota = *MainTable;
    const QString codigo = textoCabecalho(valorNota(QStringLiteral("CODIGO_MODELO_DOCUMENTO"))).trimmed();
    // Enters edit mode on the first write, so the code below can write fields without testing the
    // dataset state each time.
    const auto escreve = [&](const char* campo, const QVariant& v) {
        if (!nota.editing())
            nota.edit();
        nota.fieldByName(QString::fromLatin1(campo)).setValue(v);
    };
    if (!codigo.isEmpty()) {
        const ModeloDocumentoLido m = leModeloDocumento(codigo);
        if (!m.encontrado) {
            escreve("DESCRICAO_MODELO_DOCUMENTO", QString());
            escreve("ID_MODELO_DOCUMENTO_EFD", QVariant());
            ui::dialogs().warning(QStringLiteral("Modelo do Documento inválido ou não cadastrado!"));
            DBEdtModeloDocumento->setFocus();
            throw Abort();
        }
        escreve("DESCRICAO_MODELO_DOCUMENTO", m.descricao);
        escreve("ID_MODELO_DOCUMENTO_EFD", m.id);
        // Runs on every accepted exit, even when the model is the same as before. Only the
        // Transporte part below waits for a change.
        configuraAbaEnergia();
        // Leaving the field twice with the same code must not clear the freight fields again. With
        // old "55" and code "57" the block runs; on the next exit both are "57" and it is skipped.
        if (codigo != v_codigo_modelo_documento_old) {
            const TrocaModeloTransporte t = trocaModeloTransporte(codigo, v_codigo_modelo_documento_old, NFeEstorno);
            abaVisivelCabecalho(PageControl2, tbsTransporte, t.mostraTransporte);
            if (t.limpaFrete) {
                escreve("TIPO_FRETE", QVariant());
                escreve("CODIGO_MODALIDADE_TRANSPORTE", QVariant());
                escreve("DESCRICAO_MODALIDADE_TRANSP", QVariant());
            }
            if (t.mostraTransporte)
                configuraPainelTransporte();
            exibePageControlInferior();
        }
        // Must follow the tab changes above, because the carrier proposal takes the visibility of
        // the Transporte tab as an input.
        sugereTransportadora();
        v_codigo_modelo_documento_old = codigo;
    } else {
        escreve("DESCRICAO_MODELO_DOCUMENTO", QString());
        escreve("ID_MODELO_DOCUMENTO_EFD", QVariant());
    }
    // Both calls read the model fields, so they come after the two branches have written them. A
    // blank code gets here too.
    ExibeChaveAcesso();
    configuraConsultaSefaz();
    if (PnConsultaChaveAcesso->isVisibleTo(this)) {
        // the key is checked again for the new model
        v_ChaveAcessoNfe.clear();
        ErroChaveAcessoSefaz = QStringLiteral("N");
        DBEdit_ChaveAcessoNFeExit(DBEdit_ChaveAcessoNFe);
    }
    // Comes last so that for any model but 55 the flag ends as "N", whatever the check above left
    // in it.
    if (codigo != QLatin1String("55"))
        ErroChaveAcessoSefaz = QStringLiteral("N");
}

// Depends on the stored model id and IMPRIME_NOTA, not on the typed code. Call it again after
// either of them changes.
void TF_Nota_Entrada_Detalhe_Novo::ExibeChaveAcesso()
{
    const bool editavel = chaveAcessoEditavel(valorNota(QStringLiteral("ID_MODELO_DOCUMENTO_EFD")), valorNota(QStringLiteral("IMPRIME_NOTA")));
    coloreCabecalho(DBEdit_ChaveAcessoNFe, editavel);
}

// The member hides the free function of the same name, so the inbound:: qualifier is needed to
// reach the rule that takes the model and the company.
bool TF_Nota_Entrada_Detalhe_Novo::consultaChaveSefazAtiva()
{
    return inbound::consultaChaveSefazAtiva(textoCabecalho(valorNota(QStringLiteral("CODIGO_MODELO_DOCUMENTO"))),
                                            valorNota(QStringLiteral("CODIGO_EMPRESA")));
}

// Returns the check panel to its idle state before deciding whether to show it: result hidden and
// cleared, timer stopped. The timer starts again only with a visible panel, so repeated calls from
// the model, company and key handlers do not leave it running behind a hidden one.
void TF_Nota_Entrada_Detalhe_Novo::configuraConsultaSefaz()
{
    LblResultadoSefaz->setVisible(false);
    LblResultadoSefaz->clear();
    TimerSefaz->stop();
    const bool visivel = painelConsultaSefazVisivel(consultaChaveSefazAtiva(), chaveAcessoDoModelo(DBEdit_ChaveAcessoNFe), auxT,
                                                    valorNota(QStringLiteral("IMPORTADA")));
    PnConsultaChaveAcesso->setVisible(visivel);
    if (visivel)
        TimerSefaz->start();
}

// Starts the key check once per key. v_ChaveAcessoNfe holds the last key handled: after leaving
// with key K, a second exit with K starts nothing. A handler that needs a new check for the same
// key clears v_ChaveAcessoNfe first. Blank keys and imported invoices are not checked.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit_ChaveAcessoNFeExit(QObject* /*Sender*/)
{
    const QString chave = textoCabecalho(valorNota(QStringLiteral("CHAVE_ACESSO_NFE"))).trimmed();
    if (chave.isEmpty() || numeroOuZero(valorNota(QStringLiteral("IMPORTADA"))) != 0) {
        ErroChaveAcessoSefaz = QStringLiteral("N");
        return;
    }
    SBSinconizaSEFAZ->setEnabled(true);
    SBConsultaSEFAZ->setEnabled(true);
    // Has to run before the test below, which reads the visibility it sets. isVisibleTo(this)
    // gives the right answer even while the form itself is not on screen.
    configuraConsultaSefaz();
    if (PnConsultaChaveAcesso->isVisibleTo(this) && chave != v_ChaveAcessoNfe) {
        SincronizaTecnoSpeed = 0;
        consultaChaveSefaz();
    }
    v_ChaveAcessoNfe = chave;
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit3Exit(QObject* /*Sender*/)
{
    // Q_EspecieSerie only decides whether a series is formatted at all. The format applied further
    // down comes from the document model.
    if (!Q_EspecieSerie.active() || Q_EspecieSerie.isEmpty() || vazioCabecalho(Q_EspecieSerie.fieldByName(QStringLiteral("FORMATO_SERIE")).value()))
        return;
    const QString serie = textoCabecalho(valorNota(QStringLiteral("SERIE")));
    if (serie.trimmed().isEmpty())
        return;
    // the format of the invoice's own model
    const QString formato = textoCabecalho(formatoSerieModelo(textoCabecalho(valorNota(QStringLiteral("CODIGO_MODELO_DOCUMENTO")))));
    const SerieFormatada s = formataSerie(formato, serie);
    // A message means the series could not be formatted. The user is warned, but the typed value
    // stays and the exit is not aborted.
    if (!s.mensagem.isEmpty()) {
        ui::dialogs().warning(s.mensagem);
        return;
    }
    // An unchanged series must not put the record into edit mode. The control's text is refreshed
    // below in both cases.
    if (s.serie != serie) {
        if (!MainTable->editing())
            MainTable->edit();
        MainTable->fieldByName(QStringLiteral("SERIE")).setValue(s.serie);
    }
    DBEdit3->setText(s.serie);
}

// Shows the Energia tab for energy models and fills its two codes from the company's defaults; for
// other models it hides the tab and zeroes them. The tab follows the model even when the invoice
// is not being edited, while the fields are written only during editing.
void TF_Nota_Entrada_Detalhe_Novo::configuraAbaEnergia()
{
    const QString modelo = textoCabecalho(valorNota(QStringLiteral("CODIGO_MODELO_DOCUMENTO")));
    const bool energia = modeloEnergia(modelo);
    if (!energia) {
        if (notaEditando()) {
            // Only a nonzero code is reset: 3 becomes 0, while a field that already reads as 0 is
            // not written. findField lets a query without these columns pass.
            for (const char* c : {"CODIGO_TIPO_LIGACAO", "CODIGO_GRUPO_TENSAO"})
                if (db::Field* f = MainTable->findField(QString::fromLatin1(c)); f && numeroOuZero(f->value()) != 0)
                    f->setValue(0);
        }
        abaVisivelCabecalho(PageControl2, tbsEnergia, false);
        return;
    }
    abaVisivelCabecalho(PageControl2, tbsEnergia, true);
    const PadroesEnergiaNota p = padroesEnergia(valorNota(QStringLiteral("CODIGO_EMPRESA")));
    if (!p.encontrado || !notaEditando())
        return;
    for (const auto& [campo, padrao] : {std::pair<const char*, QVariant>{"CODIGO_TIPO_LIGACAO", p.tipoLigacao},
                                        std::pair<const char*, QVariant>{"CODIGO_GRUPO_TENSAO", p.grupoTensao}}) {
        db::Field& f = MainTable->fieldByName(QString::fromLatin1(campo));
        // valorEnergia settles between the current value and the company's default. The comparison
        // avoids writing a field that would not change.
        const QVariant novo = valorEnergia(f.value(), padrao);
        if (novo != f.value())
            f.setValue(novo);
    }
}

} // namespace kavro::inbound
