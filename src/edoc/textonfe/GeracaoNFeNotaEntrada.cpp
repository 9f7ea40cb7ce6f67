/*
 * Hands the invoice on the dataset's current row to the NF-e generator form as a list of one,
 * provided its category allows printing, and registers the factory through which the print route
 * obtains this class.
 */
#include "edoc/textonfe/GeracaoNFeNotaEntrada.h"

#include "edoc/textonfe/U_NFe.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QWidget>
#include <memory>

namespace kavro::edoc {

void GeracaoNFeNotaEntrada::geraNFe(db::Query& notaEntrada)
{
    if (notaEntrada.fieldByName("IMPRIME_NOTA").asInteger() != 1) {
        const QVariant categoria = notaEntrada.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").value();
        ui::dialogs().warning(QStringLiteral("Não foi possível gerar o arquivo NF-e!") + u'\r'
                              + QStringLiteral("A opção Imprime notas do cadastro de Categoria de nota de entrada, codigo ")
                              + (categoria.isNull() ? QString() : QString::number(db::convert::toLargeInt(categoria)))
                              + QStringLiteral(", deve ser marcada."));
        return;
    }
    // If the dataset's parent is not a widget, the cast gives null and the form has no owner. With
    // an owner, the unique_ptr still deletes the form first, and Qt then detaches it from its
    // parent.
    auto* dono = qobject_cast<QWidget*>(notaEntrada.parent());
    std::unique_ptr<TF_NFe> F_NFe(new TF_NFe(dono));
    F_NFe->show();
    TNronf notas{};
    // Only the first entry is filled, which matches the count of 1 passed below.
    notas[0] = notaEntrada.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asLargeInt();
    F_NFe->gerarNFe(notas, 1, QStringLiteral("ES"), -1, 1);
}

void instalaGeracaoNFeNotaEntrada()
{
    printing::instalaFabricaGeracaoNFe([] { return std::make_unique<GeracaoNFeNotaEntrada>(); });
}

} // namespace kavro::edoc
