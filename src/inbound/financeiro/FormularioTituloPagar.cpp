/*
 * Opens the payable-title browse form on one title for the invoice editor. abreFormularioTitulo()
 * creates the form, publishes it in the global F_Titulo_Pagar, gives it a snapshot of the editor's
 * invoice and only then opens its list on the key. The returned FormularioTitulo owns the form, so
 * the global stays usable just as long as that object lives.
 */
#include "inbound/financeiro/FormularioTituloPagar.h"

#include "core/U_KAVRO_Sessao.h"
#include "framework/widgets/FormFactory.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::inbound {

FormularioTitulo::~FormularioTitulo()
{
    // A moved-from holder has a null form and leaves the global alone. The comparison also keeps
    // the global when another form has since taken it over.
    if (form && payables::F_Titulo_Pagar == form.get())
        payables::F_Titulo_Pagar = nullptr;
}

payables::ContextoNotaEntrada contextoNotaEditor(IEditorTitulosPagar& editor)
{
    payables::ContextoNotaEntrada c;
    db::Query& nota = editor.notaEntrada();
    c.aberta = nota.active() && !nota.isEmpty();
    if (c.aberta) {
        const auto valor = [&nota](const char* nome) {
            // A column the invoice's dataset lacks comes through as an invalid QVariant instead of
            // raising an error. With no invoice row the nine values keep their defaults.
            const db::Field* f = nota.findField(QLatin1String(nome));
            return f ? f->value() : QVariant();
        };
        c.SEQUENCIAL_NOTA_ENTRADA = valor("SEQUENCIAL_NOTA_ENTRADA");
        c.CODIGO_EMPRESA = valor("CODIGO_EMPRESA");
        c.CODIGO_FORNECEDOR = valor("CODIGO_FORNECEDOR");
        c.CODIGO_CLIENTE = valor("CODIGO_CLIENTE");
        c.DATA_ENTRADA = valor("DATA_ENTRADA");
        c.VALOR_TOTAL = valor("VALOR_TOTAL");
        c.NOTA_ENTRADA = valor("NOTA_ENTRADA");
        c.SEQUENCIAL_CATEGORIA_ENTRADA = valor("SEQUENCIAL_CATEGORIA_ENTRADA");
        c.ESPECIE = valor("ESPECIE");
    }
    c.flag = editor.estado().flag;
    c.InsereDataVencimentoTitulo = editor.estado().InsereDataVencimentoTitulo;
    return c;
}

FormularioTitulo abreFormularioTitulo(double chave, IEditorTitulosPagar& editor)
{
    FormularioTitulo f;
    f.form = framework::FormFactory<payables::ITitulo_Pagar>::create();
    payables::F_Titulo_Pagar = f.form.get();
    f->contextoNota = contextoNotaEditor(editor);
    db::Query& titulo = f->Q_TituloPagar();
    f->SQL_INICIAL_Filtro = titulo.sqlText();
    f->Q_Empresa().close();
    f->Q_Empresa().open();
    titulo.close();
    titulo.paramByName(QStringLiteral("chave")).setAsFloat(chave);
    titulo.paramByName(QStringLiteral("empresa")).setAsFloat(0);
    titulo.paramByName(QStringLiteral("Usuario")).setAsString(core::usuarioAtual());
    titulo.paramByName(QStringLiteral("aberto")).setAsString(QStringLiteral("S"));
    titulo.paramByName(QStringLiteral("liquidado")).setAsString(QStringLiteral("S"));
    titulo.paramByName(QStringLiteral("vencido")).setAsString(QStringLiteral("S"));
    titulo.open();
    f->titulo = 1;
    return f;
}

} // namespace kavro::inbound
