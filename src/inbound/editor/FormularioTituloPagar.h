#pragma once
// The payable-title forms as the invoice editor opens them for the title rules: the browse form on one
// title (or on a new one) and its detail form restricted to the invoice's title. Header only, so the
// title rules' tests drive them over the faked forms as the editor does.
#include "core/U_KAVRO_Sessao.h"
#include "framework/widgets/FormFactory.h"
#include "inbound/financeiro/EditorTitulosPagar.h"
#include "payables/ITitulosPagar.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <memory>

namespace kavro::inbound {

// The invoice context of the editor: its invoice's nine columns, flag and InsereDataVencimentoTitulo.
inline payables::ContextoNotaEntrada contextoNotaEditor(IEditorTitulosPagar& editor)
{
    payables::ContextoNotaEntrada c;
    db::Query& nota = editor.notaEntrada();
    c.aberta = nota.active() && !nota.isEmpty();
    if (c.aberta) {
        const auto valor = [&nota](const char* nome) {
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

// The browse form made into F_Titulo_Pagar, its Q_TituloPagar open on the key (1: a new title), the
// user's companies and every situation; the editor's invoice is handed to it as its invoice context
// before the list opens. F_Titulo_Pagar is cleared when it goes.
class FormularioTituloNota final : public IFormularioTituloNota {
public:
    FormularioTituloNota(double chave, IEditorTitulosPagar& editor)
        : editor_(editor), form_(framework::FormFactory<payables::ITitulo_Pagar>::create())
    {
        payables::F_Titulo_Pagar = form_.get();
        form_->contextoNota = contextoNotaEditor(editor_);
        db::Query& titulo = form_->Q_TituloPagar();
        form_->SQL_INICIAL_Filtro = titulo.sqlText();
        form_->Q_Empresa().close();
        form_->Q_Empresa().open();
        titulo.close();
        titulo.paramByName(QStringLiteral("chave")).setAsFloat(chave);
        titulo.paramByName(QStringLiteral("empresa")).setAsFloat(0);
        titulo.paramByName(QStringLiteral("Usuario")).setAsString(core::usuarioAtual());
        titulo.paramByName(QStringLiteral("aberto")).setAsString(QStringLiteral("S"));
        titulo.paramByName(QStringLiteral("liquidado")).setAsString(QStringLiteral("S"));
        titulo.paramByName(QStringLiteral("vencido")).setAsString(QStringLiteral("S"));
        titulo.open();
        form_->titulo = 1;
    }
    ~FormularioTituloNota() override
    {
        if (form_ && payables::F_Titulo_Pagar == form_.get())
            payables::F_Titulo_Pagar = nullptr;
    }
    FormularioTituloNota(const FormularioTituloNota&) = delete;
    FormularioTituloNota& operator=(const FormularioTituloNota&) = delete;

    db::Query& titulo() override { return form_->Q_TituloPagar(); }
    void mostraNovo() override
    {
        form_->contextoNota = contextoNotaEditor(editor_);
        payables::IF_Titulo_Pagar_Detalhe& detalhe = form_->F_Titulo_Pagar_Detalhe();
        detalhe.AtivaOuDesativa = 1;
        detalhe.restringeAoTituloDaNota();
        detalhe.ShowModal();
    }
    void altera(int notaFechada) override
    {
        payables::IF_Titulo_Pagar_Detalhe& detalhe = form_->F_Titulo_Pagar_Detalhe();
        detalhe.restringeAoTituloDaNota();
        detalhe.v_nota_entrada_fechado = notaFechada;
        form_->B_AlteraClick(nullptr);
    }
    void exclui(db::Query& titulos) override
    {
        form_->v_origem = QStringLiteral("O");
        form_->F_Titulo_Pagar_Detalhe().ExcluiRegistro(titulos);
    }

private:
    IEditorTitulosPagar& editor_;
    std::unique_ptr<payables::ITitulo_Pagar> form_;
};

} // namespace kavro::inbound
