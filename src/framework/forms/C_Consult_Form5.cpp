/*
 * Adds search, detail, print and chart buttons to the single-form frame and connects a handler
 * only to the search button. A title click on a grid goes through ligaCliqueTitulo to
 * CliqueTitulo, which passes the column to the shared second-generation sort.
 */
#include "framework/forms/C_Consult_Form5.h"

#include "framework/forms/TitleSort.h"
#include "platform/ui/EventGuard.h"

#include <QToolButton>

namespace kavro::framework {

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setBorderIcons(true, true);
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));

    // after B_Sair and its divider
    B_Localiza = addToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                               QStringLiteral("Localiza um registro"));
    b_detalhe = addToolButton(QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                              QStringLiteral("Exibir detalhes do item selecionado"));
    b_imprime = addToolButton(QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir os dados da consulta"));
    b_grafico = addToolButton(QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                              QStringLiteral("Exibir o gráfico da consulta"));
    // The chart button starts hidden, so a form that offers a chart has to show it.
    b_grafico->setVisible(false);

    // The lambda calls the virtual method at click time, so a descendant's override runs although
    // the base constructor makes the connection.
    ui::connectGuarded(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(B_Localiza); });
}

void TF_Consult_Form5::B_LocalizaClick(QObject* /*Sender*/)
{
    if (QWidget* w = focusWidget())
        w->clearFocus();
}

void TF_Consult_Form5::CliqueTitulo(db::Field& Column) { ordenaSegundaGeracao(Column, RegraMarcaWhere::PrimeiraOrdenacao); }

void TF_Consult_Form5::ligaCliqueTitulo(db::DatasetModel* model)
{
    ligaCliqueTituloGrade(this, model, [this](db::Field& f) { CliqueTitulo(f); });
}

} // namespace kavro::framework
