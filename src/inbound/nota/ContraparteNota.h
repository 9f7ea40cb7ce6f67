#pragma once
// The counterpart of the invoice: the supplier (KAVRO_MAT.FORNECEDOR) or, for a return, the client
// (KAVRO_FIN.CLIENTE), found by the code or the CNPJ typed in the header, and its rural property.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace kavro::inbound {

struct ContraparteEncontrada {
    QVariant codigo;
    QVariant razaoSocial;
    QVariant cgc;
    QVariant uf;
    QVariant idEntidade;
};

// What was typed: the code, or the CNPJ when the CNPJ edit (or its placeholder) is the one left.
struct BuscaContraparte {
    bool porCnpj = false;
    QVariant codigo;
    QString cnpj;
};

// Whether the supplier is looked up again: not when the code is the one the edit held when it was
// entered (and not 0), unless the CNPJ edit was left with another CNPJ than it held.
bool buscaFornecedorNecessaria(const QString& codigoAoEntrar, const QVariant& codigoAtual, bool cnpjRedigitado);

// The suppliers of the typed code or CNPJ, as the database returns them.
std::vector<ContraparteEncontrada> buscaFornecedores(const BuscaContraparte& busca);
// The clients of the typed code or CNPJ.
std::vector<ContraparteEncontrada> buscaClientes(const BuscaContraparte& busca);

// The search over the suppliers of one CNPJ (bound as :CGC), columns "Código", "Razão Social",
// "Endereço", "UF".
QString sqlFornecedoresDoCnpj();
// Name and state of the supplier with the code (Null when none).
ContraparteEncontrada leFornecedor(const QVariant& codigo);

// The search button's list of suppliers or of clients.
QString sqlPesquisaContraparte(bool cliente);

// Country, entity type and the latest rural property of the supplier's entity.
struct EntidadeFornecedor {
    bool encontrado = false;
    QVariant codigoPais;
    QString tipoEntidade;
    QVariant propriedadeRural;
};
EntidadeFornecedor leEntidadeFornecedor(const QVariant& codigoFornecedor);
// Whether the client's entity has a rural property.
bool clienteTemPropriedadeRural(const QVariant& codigoCliente);

// The rural property with its city's state (found false when the property does not exist).
struct PropriedadeRural {
    bool encontrada = false;
    QVariant descricao;
    QVariant uf;
};
PropriedadeRural lePropriedadeRural(const QVariant& idPropriedade);
// The search over the properties of the counterpart's entity (bound as :CODIGO).
QString sqlPesquisaPropriedades(bool cliente);

} // namespace kavro::inbound
