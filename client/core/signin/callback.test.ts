import { describe, expect, it } from "vitest";
import { parseCallback } from "./callback";

const SEALED = "v1.AAA.BBB.CCC";
const STATE = "s".repeat(32);
const good = (query: string) => `veridex://auth/callback?${query}`;

describe("parseCallback", () => {
  it.each([
    ["another veridex link", "veridex://open/test?id=1", STATE, "ignored"],
    ["another scheme", `https://auth/callback?sealed=${SEALED}&state=${STATE}`, STATE, "ignored"],
    ["a longer path", `veridex://auth/callbackX?sealed=${SEALED}&state=${STATE}`, STATE, "ignored"],
    [
      "a deeper path",
      `veridex://auth/callback/x?sealed=${SEALED}&state=${STATE}`,
      STATE,
      "ignored",
    ],
    [
      "a user in front of the host",
      `veridex://me@auth/callback?sealed=${SEALED}&state=${STATE}`,
      STATE,
      "ignored",
    ],
    [
      "a port on the host",
      `veridex://auth:1/callback?sealed=${SEALED}&state=${STATE}`,
      STATE,
      "ignored",
    ],
    ["a path that only begins alike", "veridex://auth/callback:x?state=1", STATE, "ignored"],
    ["an undecodable sealed value", good(`sealed=%zz&state=${STATE}`), STATE, "malformed"],
    ["no sealed value", good(`state=${STATE}`), STATE, "malformed"],
    ["no state", good(`sealed=${SEALED}`), STATE, "malformed"],
    ["three parts", good(`sealed=v1.AAA.BBB&state=${STATE}`), STATE, "malformed"],
    ["another version", good(`sealed=v2.AAA.BBB.CCC&state=${STATE}`), STATE, "malformed"],
    ["an empty part", good(`sealed=v1.AAA..CCC&state=${STATE}`), STATE, "malformed"],
    ["padding", good(`sealed=v1.AAA.BBB.CC%3D&state=${STATE}`), STATE, "malformed"],
    [
      "a repeated state",
      good(`sealed=${SEALED}&state=${STATE}&state=${STATE}`),
      STATE,
      "malformed",
    ],
    ["another state", good(`sealed=${SEALED}&state=other`), STATE, "state_mismatch"],
    ["no state expected", good(`sealed=${SEALED}&state=${STATE}`), null, "state_mismatch"],
    ["the pending state", good(`sealed=${SEALED}&state=${STATE}`), STATE, "ok"],
  ] as const)("%s: %s", (_name, url, expected, kind) => {
    expect(parseCallback(url, expected).kind).toBe(kind);
  });

  it("decodes the query and hands back the sealed value", () => {
    expect(parseCallback(good(`state=a%2Db&sealed=${SEALED}`), "a-b")).toEqual({
      kind: "ok",
      sealed: SEALED,
    });
  });
});
