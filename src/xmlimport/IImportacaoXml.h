#pragma once
// The supplier XML import forms as the workspace uses them (the import of a listed document and the
// batch CT-e import), made through framework::FormFactory. The composition root points the factories at
// the real forms (registraImportacaoV3, registraImportacaoV2); tests install fakes. The header stands alone: whoever includes it needs none of this folder's code.
#include <QDate>
#include <QDialog>
#include <QString>

namespace kavro::xmlimport {

// True while the invoice in the workspace's editor was just created by an import: the editor's save,
// close and divergence routines run without prompts. Set by the import save before it opens the new
// invoice; cleared by the workspace when the user edits an invoice.
inline bool vNotaGeradaImportacaoXML = false;

// True when closing the invoice an import had just created raised. Cleared by the save before it
// closes the new invoice.
inline bool vImportadoComInconsistencia = false;

// The layout version of an NF-e by its text: "2.00" when it holds versao="2.00", else "4.00" or "3.10"
// when it holds that (the later test winning), else empty.
inline QString versaoLayoutNFe(const QString& texto)
{
    if (texto.contains(QLatin1String("versao=\"2.00\"")))
        return QStringLiteral("2.00");
    QString versao;
    if (texto.contains(QLatin1String("versao=\"3.10\"")))
        versao = QStringLiteral("3.10");
    if (texto.contains(QLatin1String("versao=\"4.00\"")))
        versao = QStringLiteral("4.00");
    return versao;
}

// What the two generations share.
class IImportacaoXml {
public:
    virtual ~IImportacaoXml() = default;

    double CodigoEmpresa = 0;
    QString UfEmpresa;
    QString nChaveAcesso;
    QString nEspecie;                 // "NFE" or "CTE"
    QString CNPJEmitente;             // filled by ExecutaWS
    QString CNPJDestinatario;         // the recipient's CNPJ (else CPF), filled by ExecutaWS

    // The published controls: the document's text (XMLDocument1), the emission and entry dates and
    // the entry category's code.
    virtual void setXml(const QString& texto) = 0;
    virtual QString xml() const = 0;
    virtual void setDataEmissao(const QDate& data) = 0;     // edt_DataEmi
    virtual void setDataEntrada(const QDate& data) = 0;     // edt_Data
    virtual void setCategoriaEntrada(const QString& codigo) = 0;   // edt_CategoriaEntrada
    virtual QDialog& form() = 0;

    // Binds the document (an NF-e for "NFE", a CT-e otherwise) and reads the emitter's and recipient's
    // CNPJ; a text that does not parse raises the XML error. No web service is called.
    virtual void ExecutaWS(const QString& sEspecie) = 0;
    // Shows the entry category's description and loads its flags; an unknown code is refused.
    virtual void edt_CategoriaEntradaExit(QObject* Sender) = 0;
    // Validates and creates the inbound invoice from the document in one transaction.
    virtual void B_GravaClick(QObject* Sender) = 0;
    // The interactive import (modal).
    virtual int ShowModal() = 0;
};

// "Importação de XML CTe 3.00 e NFe 4.00"
class INota_Entrada_DE_PARA_Produtos_V3_Novo : public IImportacaoXml {
public:
    static constexpr const char* nomeFormulario = "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo";
    double codigo_fornecedor = 0;     // the NF-e's supplier, set by the import of a listed document
    double MultiCte_CONTA = 0;
    double MultiCte_OBJETO_CUSTO = 0;
    QString MultiCte_DESCR_CONTA_CONTABIL_MC;
    QString MultiCte_DESCR_OBJETO_CUSTO_MC;
    virtual void HabilitaDesabilitaImpostoEntradaAutomatico() = 0;
    virtual void CarregaDadosNotaFiscal() = 0;
};

// "Importação de XML CTe 2.00 e NFe 3.10"
class INota_Entrada_DE_PARA_Produtos_V2_Novo : public IImportacaoXml {
public:
    static constexpr const char* nomeFormulario = "TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo";
    // The base form's show, the automatic entry-tax switch and the loading of the document; run
    // without showing the form by the batch import.
    virtual void FormShow(QObject* Sender) = 0;
};

} // namespace kavro::xmlimport
