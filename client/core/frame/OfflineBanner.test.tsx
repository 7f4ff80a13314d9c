import { act, render, screen } from "@testing-library/react";
import { createClientStore } from "../store/clientStore";
import { OfflineBanner } from "./OfflineBanner";
import { manualConnectivity } from "./testing/fixtures";

// A host whose disk fills and then frees again.
function diskHost() {
  let full = false;
  const host = {
    storeGet: async () => null,
    storeSet: async () => {
      if (full) throw "vault: No space left on device";
    },
    storeRemove: async () => undefined,
    storeKeys: async () => [],
    storeWipe: async () => undefined,
  };
  return { host, fill: (value: boolean) => void (full = value) };
}

describe("the offline banner beside writes to this computer", () => {
  it("stops saying answers stay here once a write is refused, and says it again once one lands", async () => {
    const disk = diskHost();
    const store = createClientStore(disk.host);
    render(
      <OfflineBanner connectivity={manualConnectivity(false)} writeHealth={store.writeHealth} />,
    );
    const banner = () => screen.getByTestId("offline-banner");
    expect(banner()).toHaveTextContent("Answers stay on this computer");

    disk.fill(true);
    await act(() => store.set("vx.answers.a1", "{}").catch(() => undefined));
    expect(banner()).toHaveTextContent(
      "Offline, and this computer could not keep the latest work — do not close the app; tell your teacher.",
    );
    expect(banner()).toHaveAttribute("role", "alert");

    disk.fill(false);
    await act(() => store.set("vx.answers.a1", "{}"));
    expect(banner()).toHaveTextContent("Answers stay on this computer");
  });

  it("keeps its word for a write that never answered, which may still land", async () => {
    const host = { ...diskHost().host, storeSet: () => new Promise<void>(() => undefined) };
    const store = createClientStore(host, 5);
    render(
      <OfflineBanner connectivity={manualConnectivity(false)} writeHealth={store.writeHealth} />,
    );
    await act(() => store.set("vx.answers.a1", "{}").catch(() => undefined));
    expect(store.writeHealth?.failing()).toBe(false);
    expect(screen.getByTestId("offline-banner")).toHaveTextContent("Answers stay on this computer");
  });
});
