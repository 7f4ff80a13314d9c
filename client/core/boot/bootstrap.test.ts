import type { AppDeps } from "./appDeps";
import { startedEarly } from "./bootstrap";

describe("the container started with the script", () => {
  it("hands the root the creation already under way, and a retry creates afresh", async () => {
    const made: string[] = [];
    const create = vi.fn(async () => {
      made.push(`deps ${made.length + 1}`);
      if (made.length === 1) throw new Error("host not answering");
      return { name: made.at(-1) } as unknown as AppDeps;
    });

    const take = startedEarly(create);
    expect(create).toHaveBeenCalledTimes(1);

    await expect(take()).rejects.toThrow("host not answering");
    expect(create).toHaveBeenCalledTimes(1);
    await expect(take()).resolves.toEqual({ name: "deps 2" });
    expect(create).toHaveBeenCalledTimes(2);
  });
});
