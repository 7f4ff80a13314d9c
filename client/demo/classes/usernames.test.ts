import { freeUsername, usernameBase } from "./usernames";

describe("user names from names", () => {
  it.each([
    ["Aarav Joshi", "aarav.joshi"],
    ["  Riya  Sunil   Patwardhan ", "riya.patwardhan"],
    ["Zoë D'Souza", "zoe.dsouza"],
    ["अनुष्का पवार", "anushka.pavar"],
    ["मृणाल शिंदे", "mrunal.shinde"],
    ["सिद्धार्थ मोरे", "siddharth.more"],
    ["प्रथमेश", "prathamesh"],
    ["Om", "om"],
    ["@#$ %&*", null],
    ["—", null],
  ])("%j asks for %j", (name, expected) => {
    expect(usernameBase(name)).toBe(expected);
  });

  it("numbers a taken name", () => {
    const taken = new Set(["aarav.joshi", "aarav.joshi2"]);
    expect(freeUsername("aarav.joshi", (n) => taken.has(n))).toBe("aarav.joshi3");
    expect(freeUsername("om.kale", (n) => taken.has(n))).toBe("om.kale");
  });
});
