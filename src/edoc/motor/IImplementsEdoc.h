#pragma once
// The fiscal-document manager as other subsystems reach it: the interface both managers implement,
// the record an NF-e operation returns, and the factory that gives a company's manager.
//
// A caller asks the factory for the company's manager, makes its set-up calls, then one showing
// operation (which returns when the manager closes), and releases the manager (the handle's end).
// The plug-in installs the factory; a caller links nothing of the managers themselves.
#include "platform/core/Exceptions.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

// The state of one NF-e after the manager closes. gerenciarNFe fills id_nota, situacao and
// descricao_situacao; the other fields stay empty.
struct TNFe {
    int id_nota = 0;                  // ID_NOTA_FISCAL
    QStringList NFe;                  // the TX2 lines of the NF-e
    QString chave_acesso;             // the 44-digit access key
    QString descricaoFormaEmissao;    // "Normal", "FS-DA", "EPEC", ...
    QString situacao;                 // the state letter
    QString descricao_situacao;
};

// The connection a coupon operation reads and writes on: tcBDE the shared connection "Data_Base",
// tcDBE the coupon connection of the point-of-sale caller (which owns it and uses it on its thread).
enum class TTipoConexao { tcBDE, tcDBE };

// What a coupon is sent as.
enum class TTipoEnvioNFCe { teNFCE, TeNFE, TeCFE };

// One coupon send: the coupon key, the TX2 lines its builder writes, the access key, the kind.
struct TNFCe {
    double id_NFCe = 0;               // ID_CUPOM
    QStringList NFCe;                 // the TX2 lines of the coupon
    QString chave_acesso;
    QString situacao;
    QString descricao_situacao;
    TTipoEnvioNFCe TipoEnvio = TTipoEnvioNFCe::teNFCE;
};

// The state of one CT-e and of one MDF-e after an operation.
struct TCTe {
    int id_cte = 0;
    QStringList CTe;                  // the TX2 lines of the CT-e
    QString chave_acesso;
    QString descricaoFormaEmissao;
    QString situacao;
    QString descricao_situacao;
};

struct TMDFe {
    int id_mdfe = 0;
    QStringList MDFe;                 // the TX2 lines of the MDF-e
    QString chave_acesso;
    QString descricaoFormaEmissao;
    QString situacao;
    QString descricao_situacao;
    QString retorno_completo;         // the whole reply text
};

// The point-of-sale service's status: environment, contingency and normal servers, mode.
struct TStatusNFCe {
    QString Ambiente;
    QString SitScan;
    QString SitSefaz;
    int Modo = 0;
};

// An emission form: its published code (1 normal), its name and the reason of a contingency.
struct TFormaEmissao {
    qint16 codigo = 1;
    QString descricao;
    QString MotivoContingencia;
};

// The caller identifier of the inbound-invoice workspace: the manager offers only what it may do.
inline const QString kIdentificadorNotaEntrada = QStringLiteral("Ex_F_Nota_Entrada_Novo");

class IImplementsEdoc {
public:
    virtual ~IImplementsEdoc() = default;   // the release of the interface; the manager form lives on its own

    // Set-up calls, before the one showing operation.
    virtual void parametroControleDataFaturamento(int pParametroDataFaturamento, const QString& pDataFaturamento,
                                                  int pCodigoEmpresa) = 0;
    // Showing operations: the manager shown modally on one tab; they return when it closes.
    virtual void gerenciarRomaneio() = 0;
    virtual void gerenciarCTe() = 0;
    virtual void gerenciarMDFe() = 0;
    virtual void gerenciarViagem() = 0;
    virtual void gerenciarNFSe(int id_nota_fiscal) = 0;
    virtual void gerenciarOrdemCompra(int id_ordem_compra) = 0;
    virtual TNFe gerenciarNFe(int id_nota_fiscal) = 0;
    // Set-up calls.
    virtual void fncSetIdentificador(const QString& pIdentificador) = 0;
    virtual void fncSetEmitenteCTe(double pEmitente) = 0;
    // The marked documents of the active tab, put in the IN-list table, as a reopened query.
    virtual db::Query* selecionarNFe() = 0;
    virtual db::Query* selecionarCTe() = 0;
};

using GerenciadorEdoc = std::unique_ptr<IImplementsEdoc>;

using FabricaGerenciadorEdoc = std::function<GerenciadorEdoc(bool flag, double codigoEmpresa)>;

// The factory in force (the plug-in installs the managers' at load).
inline FabricaGerenciadorEdoc& fabricaGerenciadorEdoc()
{
    static FabricaGerenciadorEdoc fabrica;
    return fabrica;
}

// Installs the factory the callers get (an empty one: none).
inline void instalaFabricaGerenciadorEdoc(FabricaGerenciadorEdoc fabrica) { fabricaGerenciadorEdoc() = std::move(fabrica); }

// The company's fiscal-document manager. `flag` has no effect (callers pass false).
inline GerenciadorEdoc criarGerenciadorEdoc(bool flag, double codigo_empresa)
{
    if (!fabricaGerenciadorEdoc())
        throw Error(QStringLiteral("O gerenciador de documentos fiscais não está instalado."));
    return fabricaGerenciadorEdoc()(flag, codigo_empresa);
}

} // namespace kavro::edoc
