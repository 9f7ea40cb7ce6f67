/*
 * Asks for a destination bank and has copiaTipoCodBar copy one layout type to it. The bank code is
 * typed or picked in the search, and both ways refresh the name label through edBancoDestinoExit.
 * B_OKClick has three ends: an unknown bank raises Abort before anything is copied, a failed copy
 * warns and closes, and a finished copy sets Accepted. idTipoCodBarOrigem goes to the copy as it
 * stands, so it must be set before OK.
 */
#include "banking/register/U_Copia_Config_Boleto.h"

#include "banking/register/ControlesCadastro.h"
#include "banking/register/RegrasTipoCodBar.h"
#include "core/U_KAVRO_Consultas.h"
#include "framework/search/C_PesquisaGlobal.h"
#include "platform/ui/EventGuard.h"
#include "framework/widgets/NumEdit.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"

#include "ui_U_Copia_Config_Boleto.h"

#include <QLabel>
#include <QToolButton>

namespace kavro::banking::cadastro {

TF_Copia_Config_Boleto::TF_Copia_Config_Boleto(QWidget* parent)
    : framework::TFilter(parent), ui_(std::make_unique<Ui::TF_Copia_Config_Boleto>())
{
    setObjectName(QStringLiteral("F_Copia_Config_Boleto"));
    setWindowTitle(QStringLiteral("Copiar Configuração do Boleto de um Banco para Outro"));
    ui_->setupUi(clientArea());
    lbBancoOrigem = ui_->lbBancoOrigem;
    lbTipoCodBar = ui_->lbTipoCodBar;
    edBancoDestino = ui_->edBancoDestino;
    B_Pesquisa_Banco = ui_->B_Pesquisa_Banco;
    lbNomeBancoDestino = ui_->lbNomeBancoDestino;
    // A bank code is a whole number used as a label, so 1234 shows as plain digits without
    // decimals or grouping.
    edBancoDestino->setDecimals(0);
    edBancoDestino->setShowSeparator(false);
    ligaPesquisa(edBancoDestino, B_Pesquisa_Banco, [this] { B_Pesquisa_BancoClick(B_Pesquisa_Banco); });
    ui::connectGuarded(edBancoDestino, &QLineEdit::editingFinished, this,
                              [this] { edBancoDestinoExit(edBancoDestino); });
}

TF_Copia_Config_Boleto::~TF_Copia_Config_Boleto() = default;

void TF_Copia_Config_Boleto::setTextos(const QString& bancoOrigem, const QString& tipoCodBar)
{
    lbBancoOrigem->setText(bancoOrigem);
    lbTipoCodBar->setText(tipoCodBar);
}

void TF_Copia_Config_Boleto::B_OKClick(QObject* /*Sender*/)
{
    const double destino = edBancoDestino->Value();
    // Looks up the code's own column, so a null result means no bank has that code. A destination
    // of 0 gets no special case and goes through the same lookup.
    if (core::buscaCampo("KAVRO_FIN.BANCO", "CODIGO_BANCO", "CODIGO_BANCO", "", destino).isNull()) {
        ui::dialogs().warning(QStringLiteral("Banco Destino informado (") + edBancoDestino->text()
                                  + QStringLiteral(") não encontrado !\r\nInforme um Banco válido!"),
                              tituloAdvertencia());
        edBancoDestino->setFocus();
        // Leaves before the copy and before the modal result is set, with the focus already back
        // on the code to correct.
        throw Abort();
    }
    try {
        copiaTipoCodBar(idTipoCodBarOrigem, destino);
    } catch (const Abort&) {
        // Caught ahead of the general handler so that an Abort raised inside the copy passes on
        // without the failure warning.
        throw;
    } catch (const std::exception& e) {
        ui::dialogs().warning(QStringLiteral("Problemas ao Copiar Tipo. Processo Cancelado!\r\n\r\n")
                                  + exceptionMessage(e),
                              tituloAdvertencia());
        close();
        // Returning here keeps Accepted from being set, which is how a caller can tell a failed
        // copy from a finished one.
        return;
    }
    setModalResult(QDialog::Accepted);
}

void TF_Copia_Config_Boleto::edBancoDestinoExit(QObject* /*Sender*/)
{
    const double codigo = edBancoDestino->Value();
    // Code 0 clears the label without a database query. A code that finds no bank yields a null,
    // whose text is empty, so the label is cleared then too.
    lbNomeBancoDestino->setText(
        codigo == 0 ? QString() : core::buscaCampo("KAVRO_FIN.BANCO", "NOME", "CODIGO_BANCO", "", codigo).toString());
}

void TF_Copia_Config_Boleto::B_Pesquisa_BancoClick(QObject* /*Sender*/)
{
    framework::TF_PesquisaGlobal* pesquisa = framework::F_PesquisaGlobal;
    if (!pesquisa)
        throw Error(QStringLiteral("A pesquisa não está disponível."));
    pesquisa->Query.close();
    pesquisa->Query.sql() = QStringList{QStringLiteral("SELECT B.NOME \"Nome\", B.CODIGO_BANCO \"Código\""),
                                        QStringLiteral("  FROM KAVRO_FIN.BANCO B"),
                                        QStringLiteral(" WHERE UPPER(B.NOME) LIKE :WordSearch"),
                                        QStringLiteral(" ORDER BY B.NOME")};
    // Columns count from 1, so 2 returns "Código" while the user searches by "Nome".
    pesquisa->ResultField = 2;
    pesquisa->WordSearch = true;
    const QVariant codigo = pesquisa->Open();
    if (codigo.isNull())
        return;
    edBancoDestino->setValue(db::convert::toFloat(codigo));
    // Setting the value from code does not emit editingFinished, so the bank name is refreshed by
    // hand.
    edBancoDestinoExit(edBancoDestino);
}

} // namespace kavro::banking::cadastro
