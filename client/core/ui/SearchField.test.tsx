import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { SearchField } from "./SearchField";

function Search({ onChange }: { onChange(value: string): void }) {
  const [query, setQuery] = useState("");
  return (
    <SearchField
      label="Search students"
      testId="search"
      value={query}
      onChange={(value) => {
        setQuery(value);
        onChange(value);
      }}
    />
  );
}

describe("search field", () => {
  it("is a labelled search box that passes on what is typed", async () => {
    const typed = vi.fn();
    render(<Search onChange={typed} />);
    const box = screen.getByRole("searchbox", { name: "Search students" });
    expect(box).toBe(screen.getByTestId("search"));
    await userEvent.setup().type(box, "Ra");
    expect(box).toHaveValue("Ra");
    expect(typed).toHaveBeenLastCalledWith("Ra");
  });
});
