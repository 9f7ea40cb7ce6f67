/*
 * Prints the transit guide or sanitary certificate of one outgoing invoice. FormShow fills the
 * edits from the company's parameters; preview and print both run imprime, which loads the
 * products, sets the page geometry and has chamaRotina run the routine named in the configuration.
 * That routine receives the form itself, and the totals methods turn the form's current product
 * row, running totals and edits into texts on the same printer object. The queries, totals and
 * flags are therefore shared state between form and routine.
 */
#include "printing/U_Rel_Nota_Avulsa_Certificado.h"

#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Sessao.h"
#include "framework/widgets/NumEdit.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/dotmatrix/EscP.h"
#include "platform/format/DisplayFormat.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"
#include "printing/ConsultasCertificado.h"
#include "printing/GeometriaCertificado.h"
#include "printing/GrupoRadio.h"
#include "printing/RotinasCertificado.h"

#include "ui_U_Rel_Nota_Avulsa_Certificado.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <QToolButton>

namespace kavro::printing {

namespace {

const QString kSemProdutos = QStringLiteral("Não há produtos para imprimir!");

// Letters typed in the edit become capitals.
void maiusculas(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& texto) {
        const QString maiusculo = texto.toUpper();
        if (maiusculo == texto)
            return;
        const int cursor = edit->cursorPosition();
        // The programmatic setText does not emit textEdited, so there is no loop; it sends the
        // cursor to the end, hence the saved position.
        edit->setText(maiusculo);
        edit->setCursorPosition(cursor);
    });
}

// A number as its text: up to 15 significant digits with a decimal comma.
QString textoNumero(const db::Field& campo)
{
    return format::formatFloat(QString(), campo.asFloat());
}

// Reads a column of the current row as text and gives an empty string when the query is closed,
// has no rows or lacks the column, so the totals can be built without testing each field.
QString campoLinha(const db::Query& q, const char* nome)
{
    if (!q.active() || q.isEmpty())
        return {};
    const db::Field* f = q.findField(QString::fromLatin1(nome));
    return f ? f->asString() : QString();
}

// The date counterpart of campoLinha; the same three cases give an invalid QDate.
QDate dataLinha(const db::Query& q, const char* nome)
{
    if (!q.active() || q.isEmpty())
        return {};
    const db::Field* f = q.findField(QString::fromLatin1(nome));
    return f ? f->asDate() : QDate();
}

} // namespace

TF_Rel_Nota_Avulsa_Certificado_Inspecao::TF_Rel_Nota_Avulsa_Certificado_Inspecao(const NotaCertificado& nota,
                                                                                 QWidget* parent)
    : framework::TF_Print_Form(parent), ui_(std::make_unique<Ui::TF_Rel_Nota_Avulsa_Certificado_Inspecao>()), nota_(nota)
{
    setObjectName(QStringLiteral("F_Rel_Nota_Avulsa_Certificado_Inspecao"));
    setWindowTitle(QStringLiteral("Parâmetros de Impressão do Certificado / Guia"));
    ui_->setupUi(clientArea());
    rgTipoDocumento = ui_->rgTipoDocumento;
    edSerie = ui_->edSerie;
    edGrau1 = ui_->edGrau1;
    edGrau2 = ui_->edGrau2;
    edVias = ui_->edVias;
    AdrockDateTimeEdit3 = ui_->AdrockDateTimeEdit3;
    edNumeroLacre = ui_->edNumeroLacre;
    edtEstabelecimentoOrigem = ui_->edtEstabelecimentoOrigem;
    edMeioTransporte = ui_->edMeioTransporte;
    edPlaca = ui_->edPlaca;
    Memo1 = ui_->Memo1;
    EdtSif = ui_->EdtSif;
    LblSIF = ui_->LblSIF;

    rgTipoDocumento->setItens({QStringLiteral("Guia Trânsito"), QStringLiteral("Certificado Sanitário")}, 2);
    edVias->setDecimals(0);
    edVias->setShowSeparator(false);
    for (QLineEdit* e : {edtEstabelecimentoOrigem, edMeioTransporte, edPlaca})
        maiusculas(e);

    aplicaValoresProjeto(RDprint1);
    dotmatrix::DotMatrixOutput saida = dotmatrix::DotMatrixOutput::fromSettings();
    // The output follows the stored settings except for the code page, which is replaced before
    // the printer object receives them.
    saida.codePage = QString::fromLatin1(dotmatrix::kAsciiCodePage);
    RDprint1.setOutput(saida);

    Q_Relatorio.sql() = sqlProdutosCertificado(false);
    // Holds the second variant of the product SQL; imprime copies the text into Q_Relatorio, the
    // query that is opened for printing.
    Q_RelatorioLumeta.sql() = sqlProdutosCertificado(true);
    Q_Verifica_Imprime_Dados.sql() = sqlVerificaImprimeDados();
    Q_Parametro_Impressao.sql() = sqlParametroImpressao();
}

TF_Rel_Nota_Avulsa_Certificado_Inspecao::~TF_Rel_Nota_Avulsa_Certificado_Inspecao() = default;

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::FormShow(QObject* Sender)
{
    framework::TF_Print_Form::FormShow(Sender);
    // Left open after this method, because opcoesTotais reads its row at print time.
    // Q_Parametro_Impressao can be closed at the end, as its values are copied to the edits.
    Q_Verifica_Imprime_Dados.close();
    Q_Verifica_Imprime_Dados.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(nota_.codigoEmpresa);
    Q_Verifica_Imprime_Dados.open();

    Q_Parametro_Impressao.close();
    Q_Parametro_Impressao.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(nota_.codigoEmpresa);
    Q_Parametro_Impressao.open();
    if (Q_Parametro_Impressao.isEmpty()) {
        // a company without parameters takes the parameters' defaults
        edSerie->setText(QStringLiteral("1"));
        edGrau1->setText(QStringLiteral("0"));
        edVias->setValue(3);
    } else {
        edSerie->setText(textoNumero(Q_Parametro_Impressao.fieldByName(QStringLiteral("SERIE"))));
        edGrau1->setText(textoNumero(Q_Parametro_Impressao.fieldByName(QStringLiteral("GRAUS"))));
        edVias->setValue(Q_Parametro_Impressao.fieldByName(QStringLiteral("VIAS")).asFloat());
    }
    // The test for rows comes first, so no field is read from an empty result. Only the value 1
    // shows the SIF edit; 0 or a company without parameters hides it.
    const bool informaSif = !Q_Parametro_Impressao.isEmpty()
                            && Q_Parametro_Impressao.fieldByName(QStringLiteral("INFORMAR_NUMERO_SIF")).asInteger() == 1;
    if (!informaSif) {
        // Hiding is not enough: dadosTotais reads this edit even when it is invisible, so a text
        // from an earlier showing would be printed.
        EdtSif->clear();
        EdtSif->setVisible(false);
        LblSIF->setVisible(false);
    } else {
        EdtSif->setVisible(true);
        LblSIF->setVisible(true);
        EdtSif->setText(core::buscaCampo("KAVRO_FIS.EMPRESA", "SIF", "CODIGO_EMPRESA", "", core::empresaAtual()).toString());
    }
    Q_Parametro_Impressao.close();
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::B_VisualizaClick(QObject* Sender)
{
    framework::TF_Print_Form::B_VisualizaClick(Sender);
    imprime(Sender);
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::B_ImprimeClick(QObject* Sender)
{
    framework::TF_Print_Form::B_ImprimeClick(Sender);
    imprime(Sender);
}

// Checks the document type and the products before the printer is touched, then applies the
// geometry and runs the routine. The type index is 0 for the guide and 1 for the certificate; a
// negative one means no choice and ends with a message.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::imprime(QObject* Sender)
{
    const int tipo = rgTipoDocumento->ItemIndex();
    if (tipo < 0) {
        ui::dialogs().information(QStringLiteral("Informe o tipo de Documento para imprimir!"));
        return;
    }
    // This setting picks the product query for both document types; for a guide it also decides
    // the edibility check, the geometry and the routine.
    const QString guia = core::valorConfiguracao("imprime_guia_transito").toString().trimmed();
    Q_Relatorio.close();
    Q_Relatorio.sql() = guia == kGuiaTransitoTembira ? Q_RelatorioLumeta.sql() : sqlProdutosCertificado(false);
    Q_Relatorio.paramByName(QStringLiteral("NOTA_SAIDA")).setAsFloat(nota_.sequencialNotaSaida);
    Q_Relatorio.open();
    if (Q_Relatorio.isEmpty()) {
        ui::dialogs().error(kSemProdutos);
        throw Abort();
    }

    // each print starts from the printer as designed
    aplicaValoresProjeto(RDprint1);
    // Sender alone tells the two buttons apart: only B_Visualiza gives a preview, and a call with
    // another sender prints.
    RDprint1.OpcoesPreview.Preview = Sender == static_cast<QObject*>(B_Visualiza);
    if (tipo == 0) {
        // Must precede the geometry, which takes the result as an argument. An invoice without
        // matching products aborts here, before the printer is opened.
        if (guiaVerificaComestivel(guia))
            layout_comestivel = VerificaProdutoComestivelNaoComestivel();
        aplicaGeometria(RDprint1, geometriaGuiaTransito(guia, layout_comestivel));
        chamaRotina(guia, QStringLiteral("Não foi possível executar a impressão da(s) guia(s) de transito!"));
    } else {
        const QString certificado = core::valorConfiguracao("imprime_certificado_inspecao").toString().trimmed();
        aplicaGeometria(RDprint1, geometriaCertificadoSanitario(certificado));
        chamaRotina(certificado, QStringLiteral("Não foi possível executar a impressão do(s) certificado(s) sanitário!"));
    }
}

// Opens the print job before looking up the routine, so each way out has to end it: an unknown
// name shows the caller's message and closes, success closes, and an exception aborts the job and
// is passed on.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::chamaRotina(const QString& nome, const QString& mensagemFalta)
{
    RDprint1.Abrir();
    const RotinaCertificado rotina = rotinaCertificado(nome);
    if (!rotina) {
        ui::dialogs().error(mensagemFalta);
        RDprint1.Fechar();
        return;
    }
    try {
        rotina(*this);
    } catch (...) {
        // a routine that fails sends nothing of what it composed
        RDprint1.Abortar();
        throw;
    }
    RDprint1.Fechar();
}

// Returns COMESTIVEL from the first row of its own query as the layout number for the guide's
// geometry. No rows means an error message and Abort, not a default value.
int TF_Rel_Nota_Avulsa_Certificado_Inspecao::VerificaProdutoComestivelNaoComestivel()
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() = sqlProdutoComestivel();
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).setAsFloat(nota_.sequencialNotaSaida);
    q.open();
    if (q.isEmpty()) {
        ui::dialogs().error(kSemProdutos);
        throw Abort();
    }
    return q.fieldByName(QStringLiteral("COMESTIVEL")).asInteger();
}

// The final consignee and destination follow the current row at each call, but ImprimeDiversos is
// decided once, while ChecouDiversos is false. Both must differ from the initial ones: A/X against
// B/Y gives true, A/X against B/X gives false.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::VerificaDiversos()
{
    Consignatario_Fim = campoLinha(Q_Relatorio, "CONSIGNATARIO");
    Destino_Fim = campoLinha(Q_Relatorio, "DESTINO");
    if (ChecouDiversos)
        return;
    ImprimeDiversos = Consignatario_Ini != Consignatario_Fim && Destino_Ini != Destino_Fim;
    ChecouDiversos = true;
}

QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::RemoveChar(const QString& linha) const
{
    return removeChar(linha);
}

// Takes a snapshot at the moment of the call: product fields come from the current row of
// Q_Relatorio, and the totals are whatever has been added up so far. Call it only once the totals
// to be printed are complete.
DadosTotaisCertificado TF_Rel_Nota_Avulsa_Certificado_Inspecao::dadosTotais() const
{
    DadosTotaisCertificado d;
    d.notas = campoLinha(Q_Relatorio, "NOTAS");
    d.serie = edSerie->text();
    d.totalPeso = Total_Peso;
    d.totalQuantidade = Total_Quantidade;
    // The two readings are joined by a space: "2" and "5" give "2 5".
    d.graus = edGrau1->text() + QStringLiteral(" ") + edGrau2->text();
    d.pontoEmbarque = campoLinha(Q_Relatorio, "PONTO_EMBARQUE");
    d.remetente = campoLinha(Q_Relatorio, "REMETENTE");
    d.embarcador = campoLinha(Q_Relatorio, "EMBARCADOR");
    d.estabelecimentoOrigem = campoLinha(Q_Relatorio, "ESTABELECIMENTO_ORIGEM");
    d.sif = EdtSif->text();
    d.estabelecimentoInformado = edtEstabelecimentoOrigem->text();
    d.cidadeNfe = nota_.cidade;
    d.nomeEmpresaNfe = nota_.nomeEmpresa;
    d.consignatarioIni = Consignatario_Ini;
    d.destino = campoLinha(Q_Relatorio, "DESTINO");
    d.meioTransporte = edMeioTransporte->text();
    // 24-hour form with leading zeros: five past two in the afternoon prints as "14:05".
    d.horaLacre = AdrockDateTimeEdit3->time().toString(QStringLiteral("HH:mm"));
    d.numeroLacre = edNumeroLacre->text();
    d.vias = edVias->Value();
    d.cidade = campoLinha(Q_Relatorio, "CIDADE");
    d.hoje = workstationToday();
    d.emissao = dataLinha(Q_Relatorio, "DATA_EMISSAO");
    return d;
}

OpcoesTotais TF_Rel_Nota_Avulsa_Certificado_Inspecao::opcoesTotais() const
{
    OpcoesTotais o;
    o.metodoC = core::valorConfiguracao("calculo_faturamento").toString().trimmed() == QLatin1String("METODO_C");
    // An empty text converts to 0, so a closed query or a company without a row counts as not
    // printing the data; "1" turns it on.
    o.imprimeDados = campoLinha(Q_Verifica_Imprime_Dados, "IMPRIME_DADOS_CERTIFICADO").toDouble() == 1;
    o.imprimeDiversos = ImprimeDiversos;
    return o;
}

// Common path of the totals methods: the given function only builds texts from data, options and
// the column offset Col, and imprimeTextos then puts them on the printer. A new layout needs just
// another such function and a one-line method.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::imprimeTotais(
    TextosTotais (*bloco)(const DadosTotaisCertificado&, const OpcoesTotais&, int))
{
    imprimeTextos(RDprint1, bloco(dadosTotais(), opcoesTotais(), Col));
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisCertificadoSanitario() { imprimeTotais(&totaisCertificadoSanitario); }
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisCertificadoSanitarioBrezanti() { imprimeTotais(&totaisBrezanti); }
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoLumeta() { imprimeTotais(&totaisGuiaTransitoLumeta); }
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoLumetaVintoreja()
{
    imprimeTotais(&totaisGuiaTransitoLumetaVintoreja);
}
// Uses the same block as ImprimeTotaisCertificadoSanitarioBrezanti, so a change to totaisBrezanti
// alters both the guide and the certificate.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoBrezanti() { imprimeTotais(&totaisBrezanti); }
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoCaldevo() { imprimeTotais(&totaisGuiaTransitoCaldevo); }

} // namespace kavro::printing
