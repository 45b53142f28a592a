/*
 * Checks the client data record through its getters: the values it starts with, the same values
 * again after reset(), and setters that store what they are given.
 */
#include "document/CDades.h"

#include <gtest/gtest.h>

namespace {

void expectNewValues(const CDades& dades)
{
    EXPECT_EQ("", dades.getNomInstal());
    EXPECT_EQ("", dades.getNomClient());
    EXPECT_EQ("", dades.getIpGprsDest());
    EXPECT_EQ(0, dades.getIpPort());
    EXPECT_FALSE(dades.getCallback());
    EXPECT_FALSE(dades.getEspecial());
    EXPECT_EQ(0, dades.getTipusConexio());
    EXPECT_EQ(19200, dades.getBaudrate());
}

} // namespace

TEST(CDades, ResetGivesTheValuesOfANewInstallation)
{
    CDades dades;
    // Run before any setter, so that reset() is held to what a new record really contains.
    expectNewValues(dades);
    dades.setNomInstal("Site");
    dades.setNomClient("x");
    dades.setIpGprsDest("host");
    dades.setIpPort(10001);
    dades.setCallback(true);
    dades.setEspecial(true);
    dades.setTipusConexio(4);
    dades.setBaudrate(0);
    dades.reset();
    expectNewValues(dades);
}

TEST(CDades, SettersStoreAnyValueUnchecked)
{
    CDades dades;
    EXPECT_TRUE(dades.setTipusConexio(-7));
    EXPECT_TRUE(dades.setBaudrate(-1));
    // 70000 is over 65535, the largest TCP port, and still comes back whole, not wrapped to 4464.
    EXPECT_TRUE(dades.setIpCraLnkPort(70000));
    EXPECT_TRUE(dades.setTelfConexioCSD("<&>"));
    EXPECT_EQ(-7, dades.getTipusConexio());
    EXPECT_EQ(-1, dades.getBaudrate());
    EXPECT_EQ(70000, dades.getIpCraLnkPort());
    EXPECT_EQ("<&>", dades.getTelfConexioCSD());
}
