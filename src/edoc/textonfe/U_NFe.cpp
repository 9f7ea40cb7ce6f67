/*
 * Runs the generation of inbound NF-e texts behind a small progress dialog. gerarNFe puts the
 * requested keys under IN-list key 1, reads the notes through Q_NF and, for emitter type 2, turns
 * each row into text with the help of Q_NFItem. While it reads, it gathers the notes' ids under
 * key 2, which the conference print needs, so that key is cleared only at the end. The three
 * labels show the current step in bold, and what the run did stays in resultado_.
 */
#include "edoc/textonfe/U_NFe.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Sessao.h"
#include "edoc/motor/RegistrosNFeTexto.h"
#include "edoc/papeis/RelatorioConferenciaNFe.h"
#include "edoc/textonfe/ConsultasNFeEntrada.h"
#include "edoc/textonfe/TextoNFeEntrada.h"
#include "edoc/textonfe/U_NFe_Msg.h"
#include "framework/report/U_Preview.h"
#include "framework/widgets/FramedForm.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Desktop.h"
#include "ui_U_NFe.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace kavro::edoc {

namespace {

// Puts the step's text and a carriage return before the message. The result is a plain Error, so a
// caller can no longer tell an ErroConsultaItensNFe apart by type.
Error erroDaEtapa(const QString& etapa, const Error& e) { return Error(etapa + u'\r' + e.message()); }

} // namespace

TF_NFe::TF_NFe(QWidget* parent)
    : QDialog(parent), Q_NF(QStringLiteral("Data_Base"), this), Q_NFItem(QStringLiteral("Data_Base"), this),
      ui_(std::make_unique<Ui::TF_NFe>())
{
    ui_->setupUi(this);
    setObjectName(QStringLiteral("F_NFe"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    lblBuscandoNFs = ui_->lblBuscandoNFs;
    lblMontandoNFe = ui_->lblMontandoNFe;
    lblGravandoNFe = ui_->lblGravandoNFe;
    GaugeProgressao = ui_->GaugeProgressao;
    for (QLabel* l : {lblBuscandoNFs, lblMontandoNFe, lblGravandoNFe})
        l->hide();
    Q_NF.setObjectName(QStringLiteral("Q_NF"));
    Q_NFItem.setObjectName(QStringLiteral("Q_NFItem"));
}

TF_NFe::~TF_NFe() = default;

void TF_NFe::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centres the dialog in the part of the screen left free by task bars. A 400 x 200 dialog in a
    // free area of 1920 x 1040 at the origin moves to 959 - 199 = 760 and 519 - 99 = 420.
    if (QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());
}

void TF_NFe::destaca(QLabel* label, bool negrito)
{
    QFont f = label->font();
    f.setBold(negrito);
    label->setFont(f);
    // Removing the bold does not hide the label, so finished steps stay readable beside the
    // current one.
    if (negrito)
        label->show();
}

void TF_NFe::repinta()
{
    if (isVisible())
        repaint();
    // The generation runs without returning to the event loop, so pending events are handled here.
    // User input is held back, because a click handled in mid-run could act on a half-finished
    // generation.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TF_NFe::gerarNFe(const TNronf& nronf, int count, const QString& tpnf, double nfini, int funcaoEmissor)
{
    Q_UNUSED(tpnf);
    Q_UNUSED(nfini);
    Q_UNUSED(funcaoEmissor);
    // Cleared first, so a run that throws does not leave the previous run's result behind.
    resultado_ = {};
    const db::Database& db = Q_NF.database();

    // 1. Progress
    GaugeProgressao->setMaximum(count);
    GaugeProgressao->setValue(0);
    lblBuscandoNFs->setText(count > 1 ? QStringLiteral("Buscando dados das Notas Fiscais") : QStringLiteral("Buscando dados da Nota Fiscal"));
    for (QLabel* l : {lblBuscandoNFs, lblMontandoNFe, lblGravandoNFe})
        l->hide();

    // 2. The company's settings
    const ParametrosGeracaoNFe parametros = leParametrosGeracaoNFe(db, core::empresaAtual());

    // 3. The requested invoices under key 1
    core::limpaClausulaIn(1);
    std::vector<NotaSolicitadaNFe> solicitadas;
    // Stops at count or at the end of nronf, whichever comes first. A key enters the IN list even
    // when leNotaSolicitadaNFe finds nothing for it; it is then only absent from solicitadas.
    for (int i = 0; i < count && i < int(nronf.size()); ++i) {
        core::insereClausulaIn(1, double(nronf.at(size_t(i))));
        if (auto nota = leNotaSolicitadaNFe(db, nronf.at(size_t(i))))
            solicitadas.push_back(*nota);
    }

    // 4. The note query
    Q_NF.close();
    preparaConsultaNotasNFe(Q_NF);
    Q_NFItem.close();
    preparaConsultaItensNFe(Q_NFItem);
    destaca(lblBuscandoNFs, true);
    repinta();
    try {
        Q_NF.open();
    } catch (const Error& e) {
        throw erroDaEtapa(QStringLiteral(" - Erro ao selecionar os dados da(s) nota(s): "), e);
    }

    std::vector<double> lidas;
    if (!Q_NF.isEmpty()) {
        // 5.
        show();
        destaca(lblBuscandoNFs, false);
        destaca(lblMontandoNFe, true);
        repinta();
        // Start values that the first note replaces: numbers 120 and then 118 leave menor at 118
        // and maior at 120. Both go into the file name.
        qint64 menor = 999999999;
        qint64 maior = 0;
        QString texto;
        core::limpaClausulaIn(2);
        for (Q_NF.first(); !Q_NF.eof(); Q_NF.next()) {
            const QVariant idNotaFiscal = Q_NF.fieldByName("ID_NOTA_FISCAL").value();
            // Added before the emitter type is tested, so the conference print covers the rows of
            // every type. A Null id enters as 0.
            core::insereClausulaIn(2, idNotaFiscal.isNull() ? 0.0 : db::convert::toFloat(idNotaFiscal));
            if (parametros.tipoEmissor == 1)
                continue;   // 6. the NF-e rows are kept by other means
            // 7.
            GaugeProgressao->setValue(GaugeProgressao->value() + 1);
            const double sequencial = Q_NF.fieldByName("SEQUENCIAL_NOTA").asFloat();
            lidas.push_back(sequencial);
            const qint64 numero = Q_NF.fieldByName("nNF").asLargeInt();
            if (parametros.tipoEmissor != 2)
                continue;
            menor = std::min(menor, numero);
            maior = std::max(maior, numero);
            QString nota;
            try {
                // Only a failure of the item query gets the step's text; a refusal by the note
                // itself already names invoice, field and value and passes through unchanged.
                nota = textoNotaNFe(Q_NF, Q_NFItem);
            } catch (const ErroConsultaItensNFe& e) {
                throw erroDaEtapa(QStringLiteral(" - Erro ao selecionar os dados do(s) item(ns) da nota: "), e);
            }
            try {
                // The stored copy has its own header with a count of 1, so it reads as a complete
                // text, while the file gets one header for all its notes.
                gravaCopiaNFe(db, sequencial, registroCabecalhoNFe(1) + nota, core::usuarioAtual());
            } catch (const Error& e) {
                throw erroDaEtapa(QStringLiteral(" - Erro ao registro de log: "), e);
            }
            texto += nota;
        }
        resultado_.lidas = int(lidas.size());

        // 8. The file
        destaca(lblMontandoNFe, false);
        destaca(lblGravandoNFe, true);
        repinta();
        if (parametros.tipoEmissor == 2) {
            const QString nome = nomeArquivoNFe(menor, maior, core::usuarioAtual(), core::dataServidor());
            // For type 2 the size of lidas equals the notes in texto, since each row counted is
            // also appended unless an exception ends the run.
            gravaArquivoNFe(parametros.pastaDestino, nome, textoWindows1252(registroCabecalhoNFe(int(lidas.size())) + texto));
            resultado_.arquivo = caminhoArquivoNFe(parametros.pastaDestino, nome);
            ui::dialogs().information(QStringLiteral("Arquivo ") + nome + QStringLiteral(" gerado com sucesso!") + u'\r'
                                      + QStringLiteral("Salvo em: ") + parametros.pastaDestino);
        }
        destaca(lblGravandoNFe, false);
    }

    // 9. The invoices not written
    if (parametros.tipoEmissor == 2) {
        const auto naoGeradas = notasNaoGeradasNFe(solicitadas, lidas);
        if (!naoGeradas.empty()) {
            TMnota matriz;
            short linhas = 0;
            for (const auto& linha : naoGeradas) {
                // The matrix takes at most 200 rows of four texts, stored row by row: row 3, text
                // 2 is at 3 * 4 + 2 = 14. Further invoices are not listed.
                if (linhas >= 200)
                    break;
                for (size_t c = 0; c < 4; ++c)
                    matriz.at(size_t(linhas) * 4 + c) = linha.at(c);
                ++linhas;
            }
            TF_NFe_Msg mensagem(this);
            mensagem.preencher_grid(matriz, linhas);
            ui::dialogs().exec(mensagem);
        }
    }

    // 10.
    close();

    // 11. and 12.
    if (parametros.imprimeConferencia == 1) {
        resultado_.conferenciaEncontrou = imprimeConferencia();
        if (parametros.tipoEmissor == 1 && resultado_.conferenciaEncontrou
            && ui::dialogs().confirm(QStringLiteral("NF-e(s) gerada(s) com sucesso!") + u'\r' + QStringLiteral("Deseja transmití-la(s)?"))
                   == ui::Button::Yes)
            ui::desktop().openUrl(QUrl(enderecoEmissorNFe(parametros)));
    }

    // 13.
    core::limpaClausulaIn(2);
}

bool TF_NFe::imprimeConferencia()
{
    if (!logotipoCarregado_) {
        // Set before the attempt, so the logo is loaded at most once per dialog object. A failed
        // load is not repeated and the print goes on without it.
        logotipoCarregado_ = true;
        try {
            logotipo_ = core::logotipoEmpresa();
        } catch (...) {
            logotipo_.reset();
        }
    }
    ConferenciaNFe conferencia = documentoConferenciaNFe(Q_NF.database(), logotipo_, core::dataServidor().time());
    // The preview hangs on the parent, because gerarNFe has already closed this dialog.
    framework::FormPtr<framework::TF_Preview> preview(framework::makeForm<framework::TF_Preview>(parentWidget()));
    preview->Execute(std::move(conferencia.documento));
    return conferencia.notas > 0;
}

} // namespace kavro::edoc
