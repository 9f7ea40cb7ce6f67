#pragma once
// The unit-cost tests on both databases: the stored invoices of their complement chains (an invoice of
// supplier 10 numbered `numero`, complementing `complementa` (0: none), with one stored item of
// material 7) and the item and invoice rows being edited.
#include "CamposTeste.h"
#include "core/CoreDbTest.h"
#include "platform/db/MemDataset.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <span>
#include <utility>

namespace kavro::test {

inline QStringList notaComplementoTeste(int seq, int numero, int complementa, double mercadoria, double quantidade)
{
    return {QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
                           " SEQUENCIAL_CATEGORIA_ENTRADA, NOTA_ENTRADA, SERIE, NOTA_COMPLEMENTO, SERIE_COMPLEMENTO, TOTAL_PRODUTOS)"
                           " VALUES (%1, 1, 10, 1, %2, '1', %3, %4, %5)")
                .arg(seq)
                .arg(numero)
                .arg(complementa ? QString::number(complementa) : QStringLiteral("NULL"),
                     complementa ? QStringLiteral("'1'") : QStringLiteral("NULL"))
                .arg(mercadoria),
            QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                           " VALOR_MERCADORIA, QUANTIDADE_UND) VALUES (%1, %1, 7, %2, %3)")
                .arg(seq)
                .arg(mercadoria)
                .arg(quantidade)};
}

// The rows a unit cost is worked on, over the category "Compra" (1).
class CustoItemDbTest : public CoreDbTest {
protected:
    using Texto = std::pair<const char*, int>;   // a text field and its size

    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES (1, 'Compra')");
    }
    // Opens the item row with the number fields `numerosItem` and the text fields `textosItem`, and the
    // invoice row with its keys and totals and the text fields `textosNota`; one record each.
    void abreLinhas(std::span<const char* const> numerosItem, std::initializer_list<Texto> textosItem,
                    std::initializer_list<Texto> textosNota = {})
    {
        for (const char* c : numerosItem)
            item.addField(QString::fromLatin1(c), db::FieldType::Float);
        for (const auto& [c, tamanho] : textosItem)
            item.addField(QString::fromLatin1(c), db::FieldType::String, tamanho);
        item.open();
        item.append();
        for (const char* c : {"SEQUENCIAL_NOTA_ENTRADA", "CODIGO_EMPRESA", "SEQUENCIAL_CATEGORIA_ENTRADA", "CODIGO_FORNECEDOR",
                              "CODIGO_CLIENTE", "TOTAL_PRODUTOS", "DESCONTOS", "DESPESAS_ACESSORIAS", "FRETE"})
            nota.addField(QString::fromLatin1(c), db::FieldType::Float);
        for (const auto& [c, tamanho] : textosNota)
            nota.addField(QString::fromLatin1(c), db::FieldType::String, tamanho);
        nota.open();
        nota.append();
    }
    void s(std::initializer_list<std::pair<const char*, double>> valores) { defineNumeros(item, valores); }
    void n(std::initializer_list<std::pair<const char*, double>> valores) { defineNumeros(nota, valores); }
    void notaGravada(int seq, int numero, int complementa, double mercadoria, double quantidade)
    {
        for (const QString& sql : notaComplementoTeste(seq, numero, complementa, mercadoria, quantidade))
            exec(sql);
    }
    // The item row being edited: the stored item of invoice `seq`.
    void edita(int seq, double mercadoria, double quantidade)
    {
        n({{"SEQUENCIAL_NOTA_ENTRADA", double(seq)}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 1}, {"CODIGO_FORNECEDOR", 10},
           {"TOTAL_PRODUTOS", mercadoria}});
        s({{"CODIGO_MATERIAL", 7}, {"VALOR_MERCADORIA", mercadoria}, {"QUANTIDADE_UND", quantidade}});
    }

    db::MemDataset item;
    db::MemDataset nota;
};

} // namespace kavro::test
